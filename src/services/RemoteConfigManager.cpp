/*
 * Serves configuration values from two sources, a map handed in at run time and the analytics SDK.
 * Both an SDK update and ReceiveRemoteConfig end in OnRemoteConfigUpdated, which runs the one
 * stored callback.
 */
#include "services/RemoteConfigManager.h"

#include "platform/DesktopAnalyticsSdk.h"
#include "runtime/Log.h"

using platform::DesktopAnalyticsSdk;

void RemoteConfigManager::Init() {
  // A second Init keeps the existing subscription; OnDestroy resets the id, so Init can subscribe
  // again.
  if (subscription_) return;
  subscription_ = DesktopAnalyticsSdk::SubscribeRemoteConfigsUpdated([] {
    if (HasInstance()) Instance()->OnRemoteConfigUpdated();
  });
}

void RemoteConfigManager::OnDestroy() {
  if (subscription_) DesktopAnalyticsSdk::Unsubscribe(subscription_);
  subscription_ = 0;
}

void RemoteConfigManager::SetRemoteConfigReceivedCallback(std::function<void()> callback) {
  remoteReceivedCB = std::move(callback);
}

bool RemoteConfigManager::IsRemoteConfigReady() const {
  return received_ || DesktopAnalyticsSdk::IsRemoteConfigsReady();
}

std::string RemoteConfigManager::GetRemoteConfig(const std::string& key) const {
  // Presence in the map decides, so a handed-in empty text still wins over the SDK's value.
  auto it = receivedValues_.find(key);
  std::string value =
      it != receivedValues_.end() ? it->second : DesktopAnalyticsSdk::GetRemoteConfigsValueAsString(key, "");
  rt::LogInfo("remote config key:" + key + ",value:" + value);
  return value;
}

void RemoteConfigManager::ReceiveRemoteConfig(std::map<std::string, std::string> values) {
  received_ = true;
  // Replaces the whole earlier map, and does so before the callback, which can already read the
  // new values.
  receivedValues_ = std::move(values);
  OnRemoteConfigUpdated();
}

void RemoteConfigManager::OnRemoteConfigUpdated() {
  if (remoteReceivedCB) remoteReceivedCB();
}
