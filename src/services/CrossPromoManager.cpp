/*
 * Turns the downloaded JSON list into a cached list of banners that views can read at once.
 * Prepare loads the stored copy and requests the file; OnCrossFile takes over its settings and
 * starts DownloadFrom, which alternates with OnBanner until apps_ is used up, while AddItem saves
 * each new banner. The getters read localCfg, so a failed refresh leaves the earlier items in use.
 * Callbacks test a NodeRef before they touch the manager, because its node can be gone by then.
 */
#include "services/CrossPromoManager.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "runtime/Json.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Random.h"
#include "runtime/Storage.h"
#include "services/AppConstant.h"
#include "services/Utils.h"

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::json;

// Server texts in one log line of bounded length.
std::string Loggable(const std::string& text, size_t limit = 4096) {
  // The limit counts bytes and leaves out the dots, so the default gives at most 4096 + 3 = 4099.
  std::string out = text.substr(0, limit);
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  if (text.size() > limit) out += "...";
  return out;
}

// Readers of one field: a missing or null field keeps the default; a wrong type fails.
const Json* FieldOf(const Json& obj, const char* name) {
  // The result points into obj and is valid only as long as obj lives unchanged.
  auto it = obj.find(name);
  return it == obj.end() || it->is_null() ? nullptr : &*it;
}

bool ReadBool(const Json& obj, const char* name, bool* out) {
  const Json* v = FieldOf(obj, name);
  if (!v) return true;
  if (!v->is_boolean()) return false;
  *out = v->get<bool>();
  return true;
}

bool ReadInt(const Json& obj, const char* name, int* out) {
  const Json* v = FieldOf(obj, name);
  if (!v) return true;
  std::optional<int> n = rt::JsonAs<int>(*v);
  if (n) *out = *n;
  return n.has_value();
}

bool ReadFloat(const Json& obj, const char* name, float* out) {
  const Json* v = FieldOf(obj, name);
  if (!v) return true;
  std::optional<float> f = rt::JsonAs<float>(*v);
  if (f) *out = *f;
  return f.has_value();
}

bool ReadString(const Json& obj, const char* name, std::string* out) {
  const Json* v = FieldOf(obj, name);
  if (!v) return true;
  if (!v->is_string()) return false;
  *out = v->get<std::string>();
  return true;
}

bool ReadStrings(const Json& obj, const char* name, std::vector<std::string>* out) {
  const Json* v = FieldOf(obj, name);
  if (!v) return true;
  if (!v->is_array()) return false;
  // A present array replaces what was there, even when it is empty. A bad element leaves the list
  // half filled, so the Parse functions read into a local object first.
  out->clear();
  for (const Json& e : *v) {
    if (!e.is_string()) return false;
    out->push_back(e.get<std::string>());
  }
  return true;
}

// Each element an object read by `item`.
template <typename T, typename Fn>
bool ReadObjects(const Json& obj, const char* name, std::vector<T>* out, Fn item) {
  const Json* v = FieldOf(obj, name);
  if (!v) return true;
  if (!v->is_array()) return false;
  out->clear();
  for (const Json& e : *v) {
    T t;
    // One bad element fails the whole list, not just itself.
    if (!e.is_object() || !item(e, &t)) return false;
    out->push_back(std::move(t));
  }
  return true;
}

Json ParseObject(const std::string& text) {
  std::optional<Json> j = rt::ParseJson(text, "Cross Prom");
  // The discarded value stands for failure, since no parsed object can equal it: "[1]" parses but
  // still comes back discarded.
  return j && j->is_object() ? *j : Json(Json::value_t::discarded);
}

// Looks at the six signature bytes only; whether the rest decodes shows when the banner is played.
bool IsGif(const std::string& bytes) { return bytes.rfind("GIF87a", 0) == 0 || bytes.rfind("GIF89a", 0) == 0; }

// Written beside the target and renamed over it, so a half-written banner never counts as cached.
bool WriteFileAtomically(const fs::path& file, const std::string& bytes) {
  fs::path part = file;
  // += extends the file name, "abc" to "abc.part", where /= would name a child of it. Staying in
  // the same folder keeps the rename on one file system.
  part += ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushed before the test, so that a write error still sitting in the buffer, such as a full
    // disk, is noticed. The stream closes at the end of this block, before the rename.
    out.flush();
    if (!out) {
      std::error_code ec;
      fs::remove(part, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(part, file, ec);
  if (ec) fs::remove(part, ec);
  return !ec;
}

}  // namespace

// Reads into a local cfg and assigns it only when all fields were read, so on failure *out keeps
// its old content.
bool CrossServerCfg::Parse(const std::string& text, CrossServerCfg* out) {
  Json j = ParseObject(text);
  if (j.is_discarded()) return false;
  CrossServerCfg cfg;
  bool ok = ReadBool(j, "open", &cfg.open) && ReadInt(j, "level", &cfg.level) && ReadStrings(j, "urls", &cfg.urls) &&
            ReadObjects(j, "apps", &cfg.apps, [](const Json& e, CrossItem* item) {
              return ReadString(e, "name", &item->name) && ReadString(e, "google", &item->google) &&
                     ReadString(e, "ios", &item->ios) && ReadString(e, "imageUrl", &item->imageUrl) &&
                     ReadFloat(e, "weight", &item->weight);
            });
  if (ok) *out = std::move(cfg);
  return ok;
}

std::string CrossLocalCfg::ToJson() const {
  Json j = {{"open", open}, {"level", level}, {"items", Json::array()}, {"urls", urls}};
  for (const CrossLocalItem& item : items)
    j["items"].push_back(
        {{"loaded", item.loaded}, {"url", item.url}, {"imageUrl", item.imageUrl}, {"name", item.name}});
  // The -1 writes compact JSON. With the replace handler invalid UTF-8 becomes U+FFFD, where the
  // default handler would throw.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool CrossLocalCfg::Parse(const std::string& text, CrossLocalCfg* out) {
  Json j = ParseObject(text);
  if (j.is_discarded()) return false;
  CrossLocalCfg cfg;
  bool ok = ReadBool(j, "open", &cfg.open) && ReadInt(j, "level", &cfg.level) && ReadStrings(j, "urls", &cfg.urls) &&
            ReadObjects(j, "items", &cfg.items, [](const Json& e, CrossLocalItem* item) {
              return ReadBool(e, "loaded", &item->loaded) && ReadString(e, "url", &item->url) &&
                     ReadString(e, "imageUrl", &item->imageUrl) && ReadString(e, "name", &item->name);
            });
  if (ok) *out = std::move(cfg);
  return ok;
}

CrossPromoManager::CrossPromoManager() : crossUrl(AppConstant::CrossUrl) {}

// The address is the whole key: two apps with the same imageUrl share one file, and a picture
// changed behind an unchanged address is not fetched again while the file exists.
fs::path CrossPromoManager::CachePath(const std::string& imageUrl) {
  return rt::Paths::DataDir() / Utils::MD5Hash(imageUrl);
}

void CrossPromoManager::OnDestroy() {
  if (request_) rt::Http::Cancel(request_);
  request_ = 0;
}

void CrossPromoManager::Prepare() {
  if (prepared) return;
  // Set before the request goes out, so later calls return at once, even after a failed download.
  prepared = true;
  const std::string stored = rt::Storage::GetString(CrossKey);
  if (!stored.empty() && !CrossLocalCfg::Parse(stored, &localCfg))
    rt::LogWarn("Cross Prom: the stored cache cannot be read; starting without it");
  rt::NodeRef self = node()->Ref();
  // The callback must test self before anything that goes through this. It clears request_ before
  // OnCrossFile, because that may start a banner request and store its id; clearing afterwards
  // would wipe the new id, and IsDownloading and OnDestroy would miss the download.
  request_ = rt::Http::GetText(crossUrl, kTimeoutSeconds, [this, self](const rt::HttpResult& result) {
    if (!self.Get()) return;
    request_ = 0;
    OnCrossFile(result);
  });
}

void CrossPromoManager::OnCrossFile(const rt::HttpResult& result) {
  rt::LogInfo("Cross Server Response:" + Loggable(result.body));
  // Both failure exits come before the first write to localCfg.
  if (!result.success) {
    rt::LogWarn("Cross Prom: the file did not come: " + result.error);
    return;
  }
  CrossServerCfg cfg;
  if (!CrossServerCfg::Parse(result.body, &cfg)) {
    rt::LogWarn("Cross Prom: the file cannot be parsed; the cache stays");
    return;
  }
  // The share addresses reach storage with the next save.
  localCfg.urls = cfg.urls;
  if (cfg.open) {
    localCfg.open = true;
    localCfg.level = cfg.level;
    apps_ = std::move(cfg.apps);
    if (!apps_.empty()) DownloadFrom(0);
  } else {
    // Items and files stay when the promotion closes, so banners already on disk need no download
    // once it opens again.
    localCfg.open = false;
    Save();
  }
}

// Walks over apps whose file is on disk and stops at the first that needs a download; OnBanner
// resumes behind it. With apps 0 and 2 cached and 1 missing, this call adds 0 and requests 1, then
// OnBanner(1) calls DownloadFrom(2), which adds 2 and clears apps_.
void CrossPromoManager::DownloadFrom(size_t index) {
  for (; index < apps_.size(); ++index) {
    const CrossItem& app = apps_[index];
    rt::LogInfo("Cross Prom Downloading:" + Loggable(app.name, 200) + ",index:" + std::to_string(index) +
                ",url:" + Loggable(app.imageUrl, 500));
    const fs::path file = CachePath(app.imageUrl);
    std::error_code ec;
    // The error_code overload does not throw: a path that cannot be examined counts as missing and
    // is downloaded.
    if (fs::is_regular_file(file, ec)) {
      AddItem({true, app.google, app.imageUrl, app.name});
      rt::LogInfo("Cross Prom Cached:" + Loggable(app.name, 200) + ",url:" + Loggable(app.imageUrl, 500));
      continue;
    }
    rt::NodeRef self = node()->Ref();
    // Captures the index, not the app, so apps_ must keep its order and size until the answer
    // arrives.
    request_ = rt::Http::GetBytes(app.imageUrl, kTimeoutSeconds, [this, self, index](const rt::HttpResult& result) {
      if (!self.Get()) return;
      request_ = 0;
      OnBanner(index, result);
    });
    return;
  }
  apps_.clear();
}

void CrossPromoManager::OnBanner(size_t index, const rt::HttpResult& result) {
  const CrossItem& app = apps_[index];
  const std::string name = Loggable(app.name, 200);
  // The size limit is 8 << 20 = 8388608 bytes, and a banner of exactly that size is still
  // accepted.
  if (!result.success) {
    rt::LogWarn("Cross Prom: banner of " + name + " did not come: " + result.error);
  } else if (result.body.size() > kMaxBannerBytes || !IsGif(result.body)) {
    rt::LogWarn("Cross Prom: banner of " + name + " is not a GIF of a usable size");
  } else if (!WriteFileAtomically(CachePath(app.imageUrl), result.body)) {
    rt::LogError("Cross Prom: cannot write the banner of " + name);
  } else {
    AddItem({true, app.google, app.imageUrl, app.name});
    rt::LogInfo("Cross Prom Downloaded:" + name + ",url:" + Loggable(app.imageUrl, 500));
  }
  // Runs after failures too, so one bad banner does not hold up the rest. It comes last because it
  // may clear apps_, which app refers to.
  DownloadFrom(index + 1);
}

// The store address identifies an item. The same address with the same picture changes nothing and
// saves nothing; with a new picture the old entry is dropped and the new one goes to the end.
void CrossPromoManager::AddItem(const CrossLocalItem& item) {
  auto& items = localCfg.items;
  // Counts down safely with an unsigned index: for two items the test sees 2, 1, 0 and the body
  // runs with 1 and 0. An empty list skips the body.
  for (size_t i = items.size(); i-- > 0;) {
    if (items[i].url != item.url) continue;
    if (items[i].imageUrl == item.imageUrl) return;
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  items.push_back(item);
  // Saved per item, so banners already fetched are still listed if the process ends midway.
  Save();
  rt::LogInfo("Cross Prom Cached Count:" + std::to_string(items.size()));
}

void CrossPromoManager::Save() { rt::Storage::SetString(CrossKey, localCfg.ToJson()); }

std::optional<CrossLocalItem> CrossPromoManager::GetLoadedCrossItem() const {
  std::vector<const CrossLocalItem*> loaded;
  for (const CrossLocalItem& item : localCfg.items)
    if (item.loaded) loaded.push_back(&item);
  if (loaded.empty()) return std::nullopt;
  // The bound passed is the size itself, so the index relies on Range leaving out its upper end.
  // The caller gets a copy, unaffected by later changes to the list.
  return *loaded[rt::Random::Range(0, static_cast<int>(loaded.size()))];
}

std::string CrossPromoManager::GetRandomShareUrl() const {
  const auto& urls = localCfg.urls;
  // Must come first: an empty list has no valid index to draw.
  if (urls.empty()) return "";
  return urls[rt::Random::Range(0, static_cast<int>(urls.size()))];
}
