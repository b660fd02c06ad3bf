#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "config/LevelConfig.h"

// One player-made level as the game server keeps it.
struct ServerLevelConfig {
  int _id = 0;       // the level's server id
  int playerId = 0;  // the author
  std::string playerName;
  std::string content;  // the stored level text
  int likeCount = 0;
  int challengeCount = 0;  // times started
  int winCount = 0;        // times won
  std::string createdAt;
  bool deleted = false;   // rejected or removed
  bool approved = false;  // passed review

  // The stored board in `content` as a level with id _id: its size and bricks. It carries no stake
  // allowance and no solution; an unreadable content gives a level without bricks. Bricks and
  // hints whose cell is off the largest board are left out.
  LevelConfig CreateLevelConfig() const;
  // The author's winning stakes stored with the board ("hints"); none when there are none.
  std::vector<BrickPos> Hints() const;

  // One entry of a level list as the server sends it, keys matched by name. "_id" and "content"
  // are needed; the others default when missing. None, with the reason in `error` (naming the
  // key, never quoting a value), when a key is missing or has another type (an integer must fit
  // 32 bits). Never throws.
  static std::optional<ServerLevelConfig> FromJson(const nlohmann::json& j, std::string* error);
};
