#include "flow/ReviewMan.h"

const ServerLevelConfig* ReviewMan::GetCurrentLevelConfig() const {
  if (levelIdx < 0 || levelIdx >= static_cast<int>(levelConfigs.size())) return nullptr;
  return &levelConfigs[static_cast<size_t>(levelIdx)];
}
