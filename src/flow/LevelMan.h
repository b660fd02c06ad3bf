#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/LevelConfig.h"
#include "flow/LevelType.h"
#include "flow/ServerLevelConfig.h"
#include "shell/PersistentSingleton.h"

// Challenge levels: which list is played and where in it. Minimal form: the playing position, the
// cached lists and the level-creation screen's test play.
class LevelMan : public PersistentSingleton<LevelMan> {
 public:
  LevelType currentLevelType = LevelType::Recommend;
  int levelIdx = 0;
  bool playingChallenge = false;
  // The last list fetched for each type.
  std::map<LevelType, std::vector<ServerLevelConfig>> levelsMap;
  // The upload the level-creation screen is editing; none when it creates a new level.
  std::optional<ServerLevelConfig> editServerConfig;
  // A level under test play by the level-creation screen.
  std::optional<LevelConfig> tryLevelConfig;

  bool IsPlayingChallenge() const { return playingChallenge; }
  // The level of the current list at levelIdx; null when the list is missing or has ended.
  const ServerLevelConfig* GetCurrentLevelConfig() const {
    auto it = levelsMap.find(currentLevelType);
    if (it == levelsMap.end() || levelIdx < 0 || levelIdx >= static_cast<int>(it->second.size())) return nullptr;
    return &it->second[static_cast<size_t>(levelIdx)];
  }
  // Level-creation hooks.
  void EditLevel(const ServerLevelConfig& config) { editServerConfig = config; }
  void TryLevel(const LevelConfig& config) { tryLevelConfig = config; }
  bool IsTryLevel() const { return tryLevelConfig.has_value(); }
  // Clears the edited upload and the test play.
  void EndEditLevel() {
    editServerConfig.reset();
    tryLevelConfig.reset();
  }
  // Sends the stored-level text `data` as a new upload, or as the edit of `editServerConfig` when
  // one is set. `done` (may be absent) gets the server's answer on the main thread.
  void TryUploadLevel(const std::string& data, std::function<void(bool)> done = nullptr);
  // On to the next level of the current list.
  void EnterNextLevel() { levelIdx += 1; }
};
