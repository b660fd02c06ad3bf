/*
 * Turns each event into one JSON log line and also keeps its name and parameters in `tracked`.
 */
#include "shell/AnalyseManager.h"

#include <nlohmann/json.hpp>

#include "runtime/Log.h"

void AnalyseManager::TrackEvent(const std::string& name, const Params& params, bool) {
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [key, value] : params) j[key] = value;
  // With the replace handler, invalid UTF-8 becomes a replacement character instead of making dump
  // throw.
  rt::LogInfo("trackEvent:" + name + ",param:" + j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  tracked.push_back({name, params});
}

void AnalyseManager::TrackEvent(const std::string& name, bool flag) { TrackEvent(name, Params{}, flag); }
