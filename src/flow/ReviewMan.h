#pragma once
#include <vector>

#include "flow/ServerLevelConfig.h"
#include "shell/PersistentSingleton.h"

// Review of uploaded levels by moderators. Minimal form: the list under review and the mode flag.
class ReviewMan : public PersistentSingleton<ReviewMan> {
 public:
  bool fetching = false;
  std::vector<ServerLevelConfig> levelConfigs;
  int levelIdx = 0;
  // Review mode is on; set by the first review tap and kept for the process.
  bool isReview = false;

  bool IsReview() const { return isReview; }
  // Entry levelIdx of the list, or null.
  const ServerLevelConfig* GetCurrentLevelConfig() const;
};
