#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace platform {

// The analytics SDK as this machine has it. Events become JSON lines in
// DataDir()/analytics.jsonl, beside the native bridge's: {"t", "method": "sdk.…", "event",
// "params"}. Remote configuration is the JSON object in DataDir()/remote_config.json, read when
// the SDK starts and on RefreshRemoteConfigs; it is ready while that file exists and parses, and
// subscribers hear of new values from the frame loop, never inside the call that read them.
// One state per process; Reset clears it. Main thread only.
class DesktopAnalyticsSdk {
 public:
  static constexpr const char* kRemoteConfigFile = "remote_config.json";
  static constexpr size_t kMaxRemoteConfigBytes = 256 * 1024;
  using Values = std::map<std::string, std::string>;

  static void Initialize(const std::string& buildVersion);
  static bool IsInitialized();
  static const std::string& BuildVersion();

  // Events.
  static void AddDesignEvent(const std::string& eventId);
  // action such as "show", adType "interstitial", the network that served it, the ad unit.
  static void AddAdEvent(const std::string& action, const std::string& adType, const std::string& network,
                         const std::string& adUnit);
  // Impression-level revenue, USD.
  static void AddImpression(const std::string& network, const std::string& adUnit, double revenue);

  // Remote configuration. Texts are given as they are; other JSON values as their JSON text.
  static bool IsRemoteConfigsReady();
  static std::string GetRemoteConfigsValueAsString(const std::string& key, const std::string& defaultValue = "");
  // Reads the file again; subscribers are told when it brought new values.
  static void RefreshRemoteConfigs();
  static std::filesystem::path RemoteConfigFile();

  // Returns a handle for Unsubscribe.
  static int SubscribeRemoteConfigsUpdated(std::function<void()> handler);
  static void Unsubscribe(int handle);

  // Back to the state before Initialize, subscribers dropped (a new data folder, tests).
  static void Reset();
};

}  // namespace platform
