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

  // The stored board in `content` (LevelStorageData) as a level with id _id: its size and bricks,
  // no stake allowance and no solution. None, with the reason in `error`, when the content is not
  // a stored level (a wrong type, a missing key, a brick off the board...).
  std::optional<LevelConfig> TryCreateLevelConfig(std::string* error) const;
  // The same; an unreadable content is logged and gives a level of no size without bricks.
  LevelConfig CreateLevelConfig() const;
  // The author's winning stakes stored with the board ("hints"); none when there are none or the
  // content is unreadable.
  std::vector<BrickPos> Hints() const;

  // One entry of a level list as the server sends it, keys matched by name. "_id" and "content"
  // are needed; the others default when missing. None, with the reason in `error` (naming the
  // key, never quoting a value), when a key is missing or has another type (an integer must fit
  // 32 bits). Never throws.
  static std::optional<ServerLevelConfig> FromJson(const nlohmann::json& j, std::string* error);
};
