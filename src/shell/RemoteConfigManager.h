#pragma once
#include <functional>
#include <map>
#include <string>

#include "shell/PersistentSingleton.h"

// Remote configuration values (A/B groups). Minimal form: no analytics SDK behind it yet; the
// values arrive through ReceiveRemoteConfig, as the SDK's update notification would bring them.
class RemoteConfigManager : public PersistentSingleton<RemoteConfigManager> {
 public:
  std::function<void()> remoteReceivedCB;

  void SetRemoteConfigReceivedCallback(std::function<void()> callback);
  bool IsRemoteConfigReady() const { return ready_; }
  // The value as text; "" when the key is unknown.
  std::string GetRemoteConfig(const std::string& key) const;

  // Stores the values, marks the configuration ready and runs remoteReceivedCB when set.
  void ReceiveRemoteConfig(std::map<std::string, std::string> values);

 private:
  bool ready_ = false;
  std::map<std::string, std::string> values_;
};
