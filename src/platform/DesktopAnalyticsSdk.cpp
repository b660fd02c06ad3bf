/*
 * Turns analytics calls into JSON lines for AnalyticsLog and serves configuration values read from
 * a local file. All the static methods work on one State object. Initialize records the build,
 * writes the first line and calls Load; RefreshRemoteConfigs goes through the same Load. Load
 * replaces the held values and, when a usable file brought a change, queues a zero-delay timer
 * that calls the subscribers. Event methods do not check for Initialize, so an event sent before
 * it is written too.
 */
#include "platform/DesktopAnalyticsSdk.h"

#include "platform/AnalyticsLog.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>
#include <vector>

#include "runtime/Engine.h"
#include "runtime/Json.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"

namespace platform {
namespace {

using Json = nlohmann::ordered_json;

struct State {
  bool initialized = false;
  std::string build;
  bool ready = false;
  DesktopAnalyticsSdk::Values values;
  std::vector<std::pair<int, std::function<void()>>> subscribers;
  int nextHandle = 1;
  int generation = 0;  // timers of an earlier Reset do nothing
};

State& S() {
  static State state;
  return state;
}

// Indent -1 keeps the output on one line, which a line-based log needs. Invalid UTF-8 is replaced,
// where the default handler would throw.
std::string Dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The file's values; false when it is missing or is not one JSON object.
bool ReadRemoteConfigs(DesktopAnalyticsSdk::Values* values) {
  const auto file = DesktopAnalyticsSdk::RemoteConfigFile();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  const auto size = std::filesystem::file_size(file, ec);
  // ec is tested first because a failed file_size returns the largest possible value, not a real
  // size.
  if (ec || size > DesktopAnalyticsSdk::kMaxRemoteConfigBytes) {
    rt::LogWarn("analytics: remote configuration file is unreadable or too large");
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::optional<Json> parsed = rt::ParseJson(text, "analytics: remote configuration " + file.string());
  if (!parsed) return false;
  if (!parsed->is_object()) {
    rt::LogWarn("analytics: remote configuration is not a JSON object");
    return false;
  }
  // Reached only after every check has passed, so a failed read leaves the caller's map as it was.
  values->clear();
  for (const auto& [key, value] : parsed->items())
    (*values)[key] = value.is_string() ? value.get<std::string>() : Dump(value);
  return true;
}

void Track(const std::string& method, const std::string& event, Json params) {
  Json line;
  line["t"] = rt::Engine::Get().WallMillis();
  line["method"] = method;
  line["event"] = event;
  line["params"] = std::move(params);
  AnalyticsLog::Append(Dump(line));
}

void NotifyLater() {
  // Captured now and compared when the timer fires: a Reset in between raises the number and the
  // old timer calls nobody.
  const int generation = S().generation;
  rt::Delay(0, [generation] {
    if (S().generation != generation) return;
    auto subscribers = S().subscribers;  // a handler may subscribe or leave
    for (auto& [handle, fn] : subscribers)
      if (fn) fn();
  });
}

// A failed read yields ready = false and an empty map, so values from an earlier good read are
// dropped, without telling subscribers. If the same file then returns, ready flips back, which
// counts as a change, and they are called.
void Load() {
  State& s = S();
  DesktopAnalyticsSdk::Values values;
  const bool ready = ReadRemoteConfigs(&values);
  const bool changed = ready != s.ready || values != s.values;
  s.ready = ready;
  s.values = std::move(values);
  if (ready && changed)
    rt::LogInfo("analytics: remote configuration ready, " + std::to_string(s.values.size()) + " keys");
  if (changed && ready) NotifyLater();
}

}  // namespace

void DesktopAnalyticsSdk::Initialize(const std::string& buildVersion) {
  State& s = S();
  if (s.initialized) {
    rt::LogWarn("analytics: already started");
    return;
  }
  s.initialized = true;
  s.build = buildVersion;
  Track("sdk.initialize", "", Json{{"build", buildVersion}});
  Load();
}

bool DesktopAnalyticsSdk::IsInitialized() { return S().initialized; }
const std::string& DesktopAnalyticsSdk::BuildVersion() { return S().build; }

void DesktopAnalyticsSdk::AddDesignEvent(const std::string& eventId) { Track("sdk.design", eventId, Json::object()); }

void DesktopAnalyticsSdk::AddAdEvent(const std::string& action, const std::string& adType, const std::string& network,
                                     const std::string& adUnit) {
  Track("sdk.ad", action, Json{{"adType", adType}, {"network", network}, {"adUnit", adUnit}});
}

void DesktopAnalyticsSdk::AddImpression(const std::string& network, const std::string& adUnit, double revenue) {
  Track("sdk.impression", network, Json{{"adUnit", adUnit}, {"revenue", revenue}});
}

bool DesktopAnalyticsSdk::IsRemoteConfigsReady() { return S().ready; }

std::string DesktopAnalyticsSdk::GetRemoteConfigsValueAsString(const std::string& key,
                                                               const std::string& defaultValue) {
  const State& s = S();
  if (!s.ready) return defaultValue;
  auto it = s.values.find(key);
  return it == s.values.end() ? defaultValue : it->second;
}

void DesktopAnalyticsSdk::RefreshRemoteConfigs() { Load(); }

std::filesystem::path DesktopAnalyticsSdk::RemoteConfigFile() { return rt::Paths::DataDir() / kRemoteConfigFile; }

int DesktopAnalyticsSdk::SubscribeRemoteConfigsUpdated(std::function<void()> handler) {
  State& s = S();
  // The entry and the returned handle carry the same number; the increment happens only on return,
  // so handles run 1, 2, 3.
  s.subscribers.emplace_back(s.nextHandle, std::move(handler));
  return s.nextHandle++;
}

void DesktopAnalyticsSdk::Unsubscribe(int handle) {
  auto& subs = S().subscribers;
  std::erase_if(subs, [handle](const auto& entry) { return entry.first == handle; });
}

void DesktopAnalyticsSdk::Reset() {
  State& s = S();
  // Carried across the wipe: going back to 0 would let a timer queued under generation 0 match
  // again. Handle numbering does restart at 1, so handles from before a Reset must not be used
  // afterwards.
  const int generation = s.generation + 1;
  s = State{};
  s.generation = generation;
}

}  // namespace platform
