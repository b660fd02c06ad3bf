#include "player/StoreMan.h"

#include "runtime/Log.h"

void StoreMan::CheckAndShowRewardVideo(const std::string& rewardName, std::function<void(bool)> resultAction) {
  ++rewardVideoRequests;
  lastRewardName = rewardName;
  rt::LogInfo("StoreMan: rewarded video \"" + rewardName + "\" " + (rewardVideoResult ? "paid out" : "not finished"));
  if (resultAction) resultAction(rewardVideoResult);
}
