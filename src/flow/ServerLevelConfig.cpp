#include "flow/ServerLevelConfig.h"

#include <nlohmann/json.hpp>

#include "runtime/Log.h"

LevelConfig ServerLevelConfig::CreateLevelConfig() const {
  LevelConfig level;
  level.id = _id;
  const nlohmann::json data = nlohmann::json::parse(content, nullptr, false);
  if (!data.is_object()) {
    rt::LogError("ServerLevelConfig: level " + std::to_string(_id) + " has unreadable content");
    return level;
  }
  level.width = data.value("width", 0);
  level.height = data.value("height", 0);
  if (auto bricks = data.find("bricks"); bricks != data.end() && bricks->is_array())
    for (const auto& b : *bricks)
      if (b.is_object()) level.bricks.push_back(BrickConfig{b.value("x", 0), b.value("y", 0), b.value("id", 0), b.value("f", 0)});
  return level;
}
