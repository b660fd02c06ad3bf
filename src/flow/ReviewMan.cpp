/*
 * Holds the levels waiting for a moderator and the place among them. A fetch that succeeds
 * replaces the list, leaving out levels whose verdict has been sent, and the `fetching` flag lets
 * one run at a time. CheckAndLoadNext tops the list up near its end and finds the place again by
 * id.
 */
#include "flow/ReviewMan.h"

#include "flow/HttpMan.h"

void ReviewMan::SingletonInit() {
  if (!fetchReviewLevels)
    fetchReviewLevels = [](ListReply reply) { HttpMan::Instance()->FetchReviewLevels(std::move(reply)); };
}

void ReviewMan::ChooseLevelId(int idx) {
  levelIdx = idx;
  isReview = true;
}

const ServerLevelConfig* ReviewMan::GetCurrentLevelConfig() const {
  if (levelIdx < 0 || levelIdx >= static_cast<int>(levelConfigs.size())) return nullptr;
  return &levelConfigs[static_cast<size_t>(levelIdx)];
}

void ReviewMan::FetchLevels(LevelsAction callback) {
  if (fetching) return;
  fetching = true;
  fetchReviewLevels([callback](bool ok, const std::vector<ServerLevelConfig>& list) {
    ReviewMan* rm = ReviewMan::Instance();
    if (ok) {
      rm->levelConfigs.clear();
      for (const ServerLevelConfig& l : list)
        if (!rm->verdictsSent_.contains(l._id)) rm->levelConfigs.push_back(l);
    }
    // Cleared before the callback so that the callback can start another fetch.
    rm->fetching = false;
    if (callback) callback(ok, ok ? &rm->levelConfigs : nullptr);
  });
}

void ReviewMan::CheckAndLoadNext() {
  // With 5 levels, index 2 returns here (4 < 5) and index 3 fetches.
  if (levelIdx + 2 < static_cast<int>(levelConfigs.size())) return;
  const ServerLevelConfig* current = GetCurrentLevelConfig();
  // The id is copied because the fetch refills the vector `current` points into.
  const int currentId = current ? current->_id : 0;
  FetchLevels([currentId](bool ok, const std::vector<ServerLevelConfig>* list) {
    if (!ok || !list) return;
    // Levels still waiting before the current one (moved past without a verdict) come back in
    // the fresh list, so the place is looked up rather than taken as its start.
    ReviewMan* rm = ReviewMan::Instance();
    rm->levelIdx = 0;
    for (size_t i = 0; i < list->size(); ++i)
      if ((*list)[i]._id == currentId) rm->levelIdx = static_cast<int>(i);
  });
}

void ReviewMan::SetVerdictSent(int levelId, bool sent) {
  if (sent)
    verdictsSent_.insert(levelId);
  else
    verdictsSent_.erase(levelId);
}
