#pragma once
#include <string>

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
};
