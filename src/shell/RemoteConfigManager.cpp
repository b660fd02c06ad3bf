/*
 * Holds the configuration as text by key and tells one listener when it arrives.
 */
#include "shell/RemoteConfigManager.h"

#include "runtime/Log.h"

void RemoteConfigManager::SetRemoteConfigReceivedCallback(std::function<void()> callback) {
  remoteReceivedCB = std::move(callback);
}

std::string RemoteConfigManager::GetRemoteConfig(const std::string& key) const {
  auto it = values_.find(key);
  std::string value = it == values_.end() ? "" : it->second;
  rt::LogInfo("remote config key:" + key + ",value:" + value);
  return value;
}

// The new map replaces the old one entirely. Values and ready flag are set first, so the callback
// can already read them.
void RemoteConfigManager::ReceiveRemoteConfig(std::map<std::string, std::string> values) {
  values_ = std::move(values);
  ready_ = true;
  if (remoteReceivedCB) remoteReceivedCB();
}
