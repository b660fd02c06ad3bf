#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Http.h"
#include "runtime/PersistentSingleton.h"

// The cross-promotion file as downloaded.
struct CrossItem {
  std::string name;
  std::string google;  // store address on Android, opened on a tap
  std::string ios;
  std::string imageUrl;
  float weight = 0;
};

struct CrossServerCfg {
  bool open = false;
  int level = 0;
  std::vector<CrossItem> apps;
  std::vector<std::string> urls;

  // Fields by name, missing or null ones at their defaults; false when the text is not a JSON
  // object or a field has the wrong type.
  static bool Parse(const std::string& text, CrossServerCfg* out);
};

// The cached state, stored as JSON under "CrossNewKey".
struct CrossLocalItem {
  bool loaded = false;  // the GIF file is on disk
  std::string url;      // the store address
  std::string imageUrl;
  std::string name;
};

struct CrossLocalCfg {
  bool open = false;
  int level = 0;
  std::vector<CrossLocalItem> items;
  std::vector<std::string> urls;

  std::string ToJson() const;
  static bool Parse(const std::string& text, CrossLocalCfg* out);
};

// Downloads the list of the maker's other apps, caches each app's GIF banner in the data folder
// under the MD5 of its address, and keeps the list in storage. Downloads run one at a time.
class CrossPromoManager : public PersistentSingleton<CrossPromoManager> {
 public:
  static constexpr const char* CrossKey = "CrossNewKey";
  static constexpr double kTimeoutSeconds = 30;
  static constexpr size_t kMaxBannerBytes = size_t{8} << 20;

  // Where Prepare looks: AppConstant::CrossUrl unless set before.
  std::string crossUrl;
  CrossLocalCfg localCfg;
  bool prepared = false;

  CrossPromoManager();

  // Once per process: loads the cache, then refreshes it from crossUrl.
  void Prepare();
  const CrossLocalCfg& GetCrossCfg() const { return localCfg; }
  // A loaded item at random; none when there is none.
  std::optional<CrossLocalItem> GetLoadedCrossItem() const;
  // One of the cached share addresses at random; "" when there is none.
  std::string GetRandomShareUrl() const;
  // Whether the banner download is still going on.
  bool IsDownloading() const { return request_ != 0; }

  // The data folder + "/" + the MD5 of the address.
  static std::filesystem::path CachePath(const std::string& imageUrl);

  void OnDestroy() override;

 private:
  void OnCrossFile(const rt::HttpResult& result);
  void DownloadFrom(size_t index);
  void OnBanner(size_t index, const rt::HttpResult& result);
  void AddItem(const CrossLocalItem& item);
  void Save();

  std::vector<CrossItem> apps_;
  rt::HttpRequestId request_ = 0;
};
