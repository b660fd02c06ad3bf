#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "runtime/PersistentSingleton.h"

// The game's own analytics events and user properties, sent to the app's native side
// ("trackEvent", "setTrackValue", "trackLogin").
class AnalyseManager : public PersistentSingleton<AnalyseManager> {
 public:
  using Params = std::map<std::string, std::string>;
  struct TrackedEvent {
    std::string name;
    Params params;
  };
  static constexpr size_t kKeepTracked = 512;

  // Sends the event with its parameters as a JSON object; `flag` is not used.
  void TrackEvent(const std::string& name, const Params& params, bool flag = false);
  // The event with no parameters ("{}").
  void TrackEvent(const std::string& name, bool flag);
  void SetTrackValue(const std::string& key, const std::string& value);
  void TrackLoginEvent();

  // The events of this run, oldest first; the last kKeepTracked are kept.
  std::vector<TrackedEvent> tracked;
};
