#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ElementDetailConfig.h"
#include "config/LevelConfig.h"
#include "rules/Board.h"

namespace server {

constexpr int kMaxBricks = rules::kCells;  // one element per cell, overlap elements included
constexpr int kMaxHints = 64;

// A stored level read strictly: the board and the author's winning stakes.
struct StoredLevel {
  LevelConfig level;  // no id; woodCount = the number of hints, points = the hints
  std::vector<BrickPos> hints;
};

// Checks uploaded levels with the game's own rules: well-formed, a known size, known element ids
// with their footprints on the board, at least one sheep, a bounded number of bricks, hints on
// free cells of the board; then the run with the hints as stakes must win and the run without
// stakes must lose. Runs are bounded in game time. Safe to call from many threads.
class LevelCheck {
 public:
  explicit LevelCheck(const std::vector<ElementDetailConfig>& elements);
  // Empty when the content is a playable level; otherwise why not.
  std::string Check(const std::string& content) const;
  // Reads the content without playing it; none (with the reason) when it is malformed.
  std::optional<StoredLevel> Read(const std::string& content, std::string& why) const;
  const rules::KindTable& kinds() const { return kinds_; }

 private:
  rules::KindTable kinds_;
};

// The element table of an assets folder (Corvale/Config/WormConfigs.json); throws when unreadable.
std::vector<ElementDetailConfig> LoadElements(const std::string& assetsDir);
// A LevelConfig record read strictly, as the level-saving service takes it; none with the reason.
std::optional<LevelConfig> ReadLevelConfig(const nlohmann::json& v, std::string& why);

}  // namespace server
