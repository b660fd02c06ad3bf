/*
 * Settles the level a scene plays. Choose looks for a server record, from a review or a challenge,
 * and turns it into a level through FromServer; an editor try supplies its level directly, and the
 * rest comes from BuiltIn. A missing board size is filled in last, in the returned choice.
 */
#include "board/LevelSource.h"

#include <string>
#include <vector>

#include "config/BoardGeometry.h"
#include "config/ConfigMan.h"
#include "flow/GameMan.h"
#include "flow/HttpMan.h"
#include "flow/LevelMan.h"
#include "flow/ReviewMan.h"
#include "player/PlayerMan.h"
#include "runtime/Log.h"

LevelSource::Choice LevelSource::Choose() {
  Choice choice;
  GameMan* gm = GameMan::Instance();
  LevelMan* lm = LevelMan::Instance();
  const ServerLevelConfig* record = nullptr;
  if (ReviewMan::Instance()->isReview) {
    record = ReviewMan::Instance()->GetCurrentLevelConfig();
    if (!record) rt::LogError("WormGameScene: review mode without a level to review");
  } else if (lm->IsTryLevel()) {
    choice.config = *lm->tryLevelConfig;
    gm->levelConfig = choice.config;
  } else if (lm->playingChallenge) {
    // Choose itself adds to the challenge's play count, so calling it twice for one play counts
    // two.
    record = lm->GetCurrentLevelConfig();
    if (record)
      HttpMan::Instance()->AddChallengeLevelCount(record->_id, nullptr);
    else
      rt::LogError("WormGameScene: playing a challenge without a current challenge level");
  }
  // A review or challenge without a record has only logged an error so far; it goes on to the
  // built-in level unless an editor try is set.
  if (record) {
    choice = FromServer(*record);
  } else if (!lm->IsTryLevel()) {
    choice.config = BuiltIn();
  }
  LevelConfig& config = choice.config;
  if (config.width <= 0 || config.height <= 0) {
    rt::LogError("WormGameScene: level " + std::to_string(config.id) + " has no board size; using " +
                 std::to_string(kMaxBoardSize) + " x " + std::to_string(kMaxBoardSize));
    // Each side is replaced by itself, so 0 x 6 keeps its height of 6.
    config.width = config.width > 0 ? config.width : kMaxBoardSize;
    config.height = config.height > 0 ? config.height : kMaxBoardSize;
  }
  return choice;
}

LevelSource::Choice LevelSource::FromServer(const ServerLevelConfig& record) {
  Choice choice;
  choice.serverConfig = record;
  LevelConfig& config = choice.config;
  config = record.CreateLevelConfig();
  // The stored level keeps its author's winning stakes as "hints": they become the solution, and
  // their number the allowance.
  std::vector<BrickPos> hints = record.Hints();
  if (!hints.empty()) config.points = hints;
  // Three winning stakes give an allowance of 3; with none it is 10, and points stay as
  // CreateLevelConfig left them.
  config.woodCount = hints.empty() ? kServerLevelWoodCount : static_cast<int>(hints.size());
  GameMan::Instance()->levelConfig = config;
  return choice;
}

LevelConfig LevelSource::BuiltIn() {
  GameMan* gm = GameMan::Instance();
  // In a designer try the level is already in levelConfig and must not be overwritten.
  if (!gm->tryLevel) {
    ConfigMan* cm = ConfigMan::Instance();
    std::string group = PlayerMan::Instance()->GetGroup(ABTestType::Level);
    LevelConfig* level = cm->GetLevelConfig(gm->currentLevel, group);
    // When the current level doesn't exist, the one at GetMaxLevel is played, from the same group.
    if (!level) level = cm->GetLevelConfig(cm->GetMaxLevel(), group);
    if (level) {
      gm->levelConfig = *level;
    } else {
      rt::LogError("WormGameScene: no level " + std::to_string(gm->currentLevel) + " and no levels at all");
      gm->levelConfig = LevelConfig{0, kMaxBoardSize, kMaxBoardSize, 0, {}, std::nullopt};
    }
  }
  return gm->levelConfig;
}
