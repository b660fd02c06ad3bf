#pragma once
#include "flow/LevelType.h"
#include "shell/PersistentSingleton.h"

// Challenge levels: which list is played and where in it. Minimal form: the playing position only.
class LevelMan : public PersistentSingleton<LevelMan> {
 public:
  LevelType currentLevelType = LevelType::Recommend;
  int levelIdx = 0;
  bool playingChallenge = false;

  bool IsPlayingChallenge() const { return playingChallenge; }
  // On to the next level of the current list.
  void EnterNextLevel() { levelIdx += 1; }
};
