#pragma once
#include <optional>

#include "config/LevelConfig.h"
#include "flow/ServerLevelConfig.h"

// Which level a game scene plays, tested in this order: a review, an editor try, a challenge, a
// designer try, else the built-in level the game flow points at. The choice is also left in
// GameMan.levelConfig.
class LevelSource {
 public:
  // Stake allowance of a player-made level whose author left no winning stakes.
  static constexpr int kServerLevelWoodCount = 10;

  struct Choice {
    LevelConfig config;
    // The server record of a challenge or review play.
    std::optional<ServerLevelConfig> serverConfig;
  };

  static Choice Choose();
  // A player-made level: the author's winning stakes become the solution and the allowance.
  static Choice FromServer(const ServerLevelConfig& record);

 private:
  static LevelConfig BuiltIn();
};
