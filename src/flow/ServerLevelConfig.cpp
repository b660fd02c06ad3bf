#include "flow/ServerLevelConfig.h"

#include <nlohmann/json.hpp>

#include "runtime/Json.h"
#include "runtime/Log.h"

namespace {

// The cells listed under `key` of the stored level; entries that are no cell are left out.
std::vector<BrickPos> Cells(const nlohmann::json& data, const char* key) {
  std::vector<BrickPos> cells;
  if (auto it = data.find(key); it != data.end() && it->is_array())
    for (const auto& c : *it) {
      auto x = rt::JsonField<int>(c, "x"), y = rt::JsonField<int>(c, "y");
      if (x && y) cells.push_back({*x, *y});
    }
  return cells;
}

// The stored level as a JSON object; none, with the reason in `error`, when it is not one.
std::optional<nlohmann::json> Content(const ServerLevelConfig& record, std::string* error) {
  std::optional<nlohmann::json> data = rt::TryParseJson(record.content, error);
  if (data && !data->is_object()) {
    *error = "the content is not a JSON object";
    return std::nullopt;
  }
  return data;
}

}  // namespace

LevelConfig ServerLevelConfig::CreateLevelConfig() const {
  LevelConfig level;
  level.id = _id;
  std::string error;
  std::optional<nlohmann::json> data = Content(*this, &error);
  if (!data) {
    rt::LogError("ServerLevelConfig: level " + std::to_string(_id) + " has unreadable content: " + error);
    return level;
  }
  level.width = rt::JsonValue(*data, "width", 0);
  level.height = rt::JsonValue(*data, "height", 0);
  if (auto bricks = data->find("bricks"); bricks != data->end() && bricks->is_array()) {
    size_t dropped = 0;
    for (const auto& b : *bricks) {
      auto x = rt::JsonField<int>(b, "x"), y = rt::JsonField<int>(b, "y"), id = rt::JsonField<int>(b, "id");
      if (x && y && id) {
        level.bricks.push_back(BrickConfig{*x, *y, *id, rt::JsonValue(b, "f", 0)});
      } else {
        ++dropped;
      }
    }
    if (dropped)
      rt::LogWarn("ServerLevelConfig: level " + std::to_string(_id) + ": " + std::to_string(dropped) +
                  " bricks without whole-number x, y and id left out");
  }
  return level;
}

std::vector<BrickPos> ServerLevelConfig::Hints() const {
  std::string error;
  std::optional<nlohmann::json> data = Content(*this, &error);
  return data ? Cells(*data, "hints") : std::vector<BrickPos>{};
}
