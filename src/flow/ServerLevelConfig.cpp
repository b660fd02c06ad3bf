/*
 * Reads level entries sent by the server and turns their stored text into playable levels.
 * FromJson fills the record but does not look inside `content`; that text is parsed anew by
 * LevelStorageData::Parse each time a board or its hints are asked for, so an entry can load well
 * and still have no usable board.
 */
#include "flow/ServerLevelConfig.h"

#include <nlohmann/json.hpp>

#include "flow/LevelStorageData.h"
#include "runtime/Json.h"
#include "runtime/Log.h"

std::optional<LevelConfig> ServerLevelConfig::TryCreateLevelConfig(std::string* error) const {
  std::optional<LevelStorageData> data = LevelStorageData::Parse(content, error);
  if (!data) return std::nullopt;
  LevelConfig level;
  level.id = _id;
  level.width = data->width;
  level.height = data->height;
  // The parsed hints are not copied, so the solution stays out of the level; Hints() gives them
  // separately.
  level.bricks = std::move(data->bricks);
  return level;
}

LevelConfig ServerLevelConfig::CreateLevelConfig() const {
  std::string error;
  if (std::optional<LevelConfig> level = TryCreateLevelConfig(&error)) return *level;
  rt::LogError("ServerLevelConfig: level " + std::to_string(_id) + " has unreadable content: " + error);
  LevelConfig empty;
  empty.id = _id;
  return empty;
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
  // Only the first failing key is kept, though the reads go on: with "_id" and "content" both
  // missing, the reason is "_id: missing".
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
  // An optional key gets here only when present with a bad value, since `read` accepts its
  // absence.
  if (bad) return fail(std::string(bad) + (j.contains(bad) ? ": wrong type or out of range" : ": missing"));
  return r;
}

std::vector<BrickPos> ServerLevelConfig::Hints() const {
  std::optional<LevelStorageData> data = LevelStorageData::Parse(content, nullptr);
  return data ? data->HintCells() : std::vector<BrickPos>{};
}
