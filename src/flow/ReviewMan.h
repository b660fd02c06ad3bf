#pragma once
#include <functional>
#include <set>
#include <vector>

#include "flow/ServerLevelConfig.h"
#include "runtime/PersistentSingleton.h"

// Review of uploaded levels by moderators: the list under review and the place in it.
class ReviewMan : public PersistentSingleton<ReviewMan> {
 public:
  // A list as it came, or null when the fetch failed.
  using LevelsAction = std::function<void(bool, const std::vector<ServerLevelConfig>*)>;
  // What the review stands on: where the lists under review come from. The game server (HttpMan)
  // unless replaced, say by a test's stand-in.
  using ListReply = std::function<void(bool, const std::vector<ServerLevelConfig>&)>;
  std::function<void(ListReply)> fetchReviewLevels;

  bool fetching = false;
  std::vector<ServerLevelConfig> levelConfigs;
  int levelIdx = 0;
  // Review mode is on; set by the first review tap and kept for the process.
  bool isReview = false;

  void SingletonInit() override;

  void ChooseLevelId(int idx);
  bool IsReview() const { return isReview; }
  // Entry levelIdx of the list, or null.
  const ServerLevelConfig* GetCurrentLevelConfig() const;
  bool HasNextChallenge() const { return GetCurrentLevelConfig() != nullptr; }
  void EnterNextLevel() { levelIdx += 1; }
  bool IsFetching() const { return fetching; }
  // The levels waiting for review; a fetch while one is in flight is dropped (its callback never runs).
  void FetchLevels(LevelsAction callback);
  // With at most one level left after the current one, fetches a fresh list; the place in it is
  // the current level's (the first when it is gone).
  void CheckAndLoadNext();

  // A verdict on the level is on its way: fresh lists leave it out, even one the server answered
  // before it had the verdict. A verdict that failed lets the level come back.
  void SetVerdictSent(int levelId, bool sent);

 private:
  std::set<int> verdictsSent_;
};
