/*
 * Sends events, user values and the login to the app's native side through AndroidUtils; events
 * are also kept in memory, while values and logins are not.
 */
#include "services/AnalyseManager.h"

#include <nlohmann/json.hpp>

#include "runtime/Log.h"
#include "services/AndroidUtils.h"

void AnalyseManager::TrackEvent(const std::string& name, const Params& params, bool) {
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [key, value] : params) j[key] = value;
  // With the replace handler invalid UTF-8 becomes U+FFFD; the default handler would throw here.
  const std::string json = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  rt::LogInfo("trackEvent:" + name + ",param:" + json);
  AndroidUtils::Instance()->CallStatic("trackEvent", name, json);
  // At 512 entries the oldest leaves before the new one enters.
  if (tracked.size() >= kKeepTracked) tracked.erase(tracked.begin());
  tracked.push_back({name, params});
}

void AnalyseManager::TrackEvent(const std::string& name, bool flag) { TrackEvent(name, Params{}, flag); }

void AnalyseManager::SetTrackValue(const std::string& key, const std::string& value) {
  AndroidUtils::Instance()->CallStatic("setTrackValue", key, value);
}

void AnalyseManager::TrackLoginEvent() { AndroidUtils::Instance()->CallStatic("trackLogin"); }
