#pragma once
#include <functional>
#include <string>

#include "shell/PersistentSingleton.h"

// The store. Minimal for now: a rewarded video "plays" at once and pays out as
// rewardVideoResult says, until the ads layer shows real ones.
class StoreMan : public PersistentSingleton<StoreMan> {
 public:
  static inline bool rewardVideoResult = true;
  static inline int rewardVideoRequests = 0;
  static inline std::string lastRewardName;

  // Shows the rewarded video of that placement and reports whether it paid out.
  void CheckAndShowRewardVideo(const std::string& rewardName, std::function<void(bool)> resultAction);
};
