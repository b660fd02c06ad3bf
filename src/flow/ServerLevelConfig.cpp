#include "flow/ServerLevelConfig.h"

#include <nlohmann/json.hpp>

#include "rules/Board.h"
#include "runtime/Json.h"
#include "runtime/Log.h"

namespace {

// A cell of the largest board; any other cell is no place for an element or a stake.
bool OnBoard(int x, int y) { return x >= 0 && x < rules::kBoardSize && y >= 0 && y < rules::kBoardSize; }

// The cells listed under `key` of the stored level; entries that are no cell on the board are left out.
std::vector<BrickPos> Cells(const nlohmann::json& data, const char* key) {
  std::vector<BrickPos> cells;
  if (auto it = data.find(key); it != data.end() && it->is_array())
    for (const auto& c : *it) {
      auto x = rt::JsonField<int>(c, "x"), y = rt::JsonField<int>(c, "y");
      if (x && y && OnBoard(*x, *y)) cells.push_back({*x, *y});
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
      if (x && y && id && OnBoard(*x, *y)) {
        level.bricks.push_back(BrickConfig{*x, *y, *id, rt::JsonValue(b, "f", 0)});
      } else {
        ++dropped;
      }
    }
    if (dropped)
      rt::LogWarn("ServerLevelConfig: level " + std::to_string(_id) + ": " + std::to_string(dropped) +
                  " bricks without whole-number x, y and id on the board left out");
  }
  return level;
}

std::vector<BrickPos> ServerLevelConfig::Hints() const {
  std::string error;
  std::optional<nlohmann::json> data = Content(*this, &error);
  return data ? Cells(*data, "hints") : std::vector<BrickPos>{};
}
