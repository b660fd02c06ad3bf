/*
 * Turns the shipped JSON into the config structs that boards are built from, and gives tests short
 * ways to write a board by hand. Kinds() loads the element table through ShippedKinds() and
 * ReadJson(), and is then passed with a level to Board::FromLevel. Fields absent from the JSON
 * become zero or empty instead of failing.
 */
#pragma once
// Level and element tables for the rules' tests, read straight from the shipped JSON (the rules
// themselves read no files), and small board builders.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../helpers/ElementIds.h"
#include "config/BoardGeometry.h"
#include "config/ElementDetailConfig.h"
#include "config/LevelConfig.h"
#include "rules/Board.h"

namespace rulestest {

// Paths start at the source root, so the working folder does not matter. A file that cannot be
// opened gives empty text, which parse rejects by throwing.
inline nlohmann::json ReadJson(const std::string& relative) {
  std::ifstream in(std::string(CORVALE_SOURCE_DIR) + "/" + relative);
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(text.str());
}

inline std::vector<ElementDetailConfig> ShippedKinds() {
  std::vector<ElementDetailConfig> kinds;
  for (const auto& j : ReadJson("assets/Corvale/Config/WormConfigs.json")) {
    ElementDetailConfig k;
    k.id = j.value("id", 0);
    k.type = static_cast<WormType>(j.value("type", 0));
    k.width = j.value("width", 0);
    k.height = j.value("height", 0);
    k.offset = j.value("offset", std::vector<float>{});
    kinds.push_back(k);
  }
  return kinds;
}

// Keeps file order, the first file's levels before the second's; tests that find a level by its
// place depend on it.
inline std::vector<LevelConfig> ShippedLevels() {
  std::vector<LevelConfig> levels;
  for (const char* file : {"assets/Corvale/Config/LevelConfigs.json", "assets/Corvale/Config/LevelConfigs_2.json"})
    for (const auto& j : ReadJson(file)) {
      LevelConfig c;
      c.id = j.value("id", 0);
      c.width = j.value("width", 0);
      c.height = j.value("height", 0);
      c.woodCount = j.value("woodCount", 0);
      for (const auto& b : j.value("bricks", nlohmann::json::array()))
        c.bricks.push_back({b.value("x", 0), b.value("y", 0), b.value("id", 0), b.value("f", 0)});
      // Points stay unset when the level has none, which differs from an empty array: that gives a
      // set but empty list.
      if (j.contains("points") && j["points"].is_array()) {
        c.points.emplace();
        for (const auto& p : j["points"]) c.points->push_back({p.value("x", 0), p.value("y", 0)});
      }
      levels.push_back(c);
    }
  return levels;
}

using namespace elements;

// The id comes first here, while BrickConfig itself starts with x and y.
inline BrickConfig B(int id, int x, int y) { return BrickConfig{x, y, id, 0}; }

inline LevelConfig Level(std::vector<BrickConfig> bricks, int woodCount = 0, int width = kMaxBoardSize,
                         int height = kMaxBoardSize) {
  LevelConfig c;
  c.id = 1;
  c.width = width;
  c.height = height;
  c.woodCount = woodCount;
  c.bricks = std::move(bricks);
  return c;
}

// The shipped element table, read once.
inline const rules::KindTable& Kinds() {
  static const rules::KindTable table(ShippedKinds());
  return table;
}

}  // namespace rulestest
