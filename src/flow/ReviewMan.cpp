#include "flow/ReviewMan.h"

#include "flow/HttpMan.h"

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
  HttpMan::Instance()->FetchReviewLevels([callback](bool ok, const std::vector<ServerLevelConfig>& list) {
    ReviewMan* rm = ReviewMan::Instance();
    if (ok) rm->levelConfigs = list;
    rm->fetching = false;
    if (callback) callback(ok, ok ? &rm->levelConfigs : nullptr);
  });
}

void ReviewMan::CheckAndLoadNext() {
  if (levelIdx + 2 < static_cast<int>(levelConfigs.size())) return;
  FetchLevels([](bool ok, const std::vector<ServerLevelConfig>*) {
    if (ok) ReviewMan::Instance()->levelIdx = 0;
  });
}
