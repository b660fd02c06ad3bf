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

std::optional<ServerLevelConfig> ServerLevelConfig::FromJson(const nlohmann::json& j, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<ServerLevelConfig> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (!j.is_object()) return fail("not an object");
  ServerLevelConfig r;
  // Reads `key` into `out`; false when present with another type, or missing though needed.
  auto read = [&]<typename T>(const char* key, T& out, bool needed) {
    auto it = j.find(key);
    if (it == j.end()) return !needed;
    std::optional<T> v = rt::JsonAs<T>(*it);
    if (v) out = std::move(*v);
    return v.has_value();
  };
  const char* bad = nullptr;
  auto check = [&](bool ok, const char* key) {
    if (!ok && !bad) bad = key;
  };
  check(read("_id", r._id, true), "_id");
  check(read("playerId", r.playerId, false), "playerId");
  check(read("playerName", r.playerName, false), "playerName");
  check(read("content", r.content, true), "content");
  check(read("likeCount", r.likeCount, false), "likeCount");
  check(read("challengeCount", r.challengeCount, false), "challengeCount");
  check(read("winCount", r.winCount, false), "winCount");
  check(read("createdAt", r.createdAt, false), "createdAt");
  check(read("deleted", r.deleted, false), "deleted");
  check(read("approved", r.approved, false), "approved");
  if (bad) return fail(std::string(bad) + (j.contains(bad) ? ": wrong type or out of range" : ": missing"));
  return r;
}

std::vector<BrickPos> ServerLevelConfig::Hints() const {
  std::string error;
  std::optional<nlohmann::json> data = Content(*this, &error);
  return data ? Cells(*data, "hints") : std::vector<BrickPos>{};
}
