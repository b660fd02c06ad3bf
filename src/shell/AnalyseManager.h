#pragma once
#include <map>
#include <string>
#include <vector>

#include "shell/PersistentSingleton.h"

// The game's own analytics events. Minimal form: events are kept in `tracked` and logged.
class AnalyseManager : public PersistentSingleton<AnalyseManager> {
 public:
  using Params = std::map<std::string, std::string>;
  struct TrackedEvent {
    std::string name;
    Params params;
  };

  // `flag` is not used.
  void TrackEvent(const std::string& name, const Params& params, bool flag = false);
  void TrackEvent(const std::string& name, bool flag);

  // Every event of this run, oldest first.
  std::vector<TrackedEvent> tracked;
};
