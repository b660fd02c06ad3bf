#pragma once
#include <functional>
#include <map>
#include <string>

#include "runtime/PersistentSingleton.h"

// Remote configuration values (A/B groups), as the analytics SDK has them.
class RemoteConfigManager : public PersistentSingleton<RemoteConfigManager> {
 public:
  std::function<void()> remoteReceivedCB;

  // Listens to the SDK's "remote configuration updated" notification, which then runs
  // remoteReceivedCB. Start-up does not call it.
  void Init();
  void SetRemoteConfigReceivedCallback(std::function<void()> callback);
  bool IsRemoteConfigReady() const;
  // The value as text; "" when the key is unknown or nothing is ready.
  std::string GetRemoteConfig(const std::string& key) const;

  // Values handed in by a development tool or a test: they count as ready, win over the SDK's
  // for their keys, and remoteReceivedCB runs now, as on the SDK's notification.
  void ReceiveRemoteConfig(std::map<std::string, std::string> values);

  void OnDestroy() override;

 private:
  void OnRemoteConfigUpdated();
  int subscription_ = 0;
  bool received_ = false;
  std::map<std::string, std::string> receivedValues_;
};
