/*
 * Carries a player-made level between the game's LevelConfig and the JSON text that is stored for
 * it, with LevelStorageData as the form in between. Parse reads the size first, then the bricks
 * and the hints, and gives up at the first problem. The two reading helpers write the reason into
 * a string that Parse hands out on failure. ToJson writes the keys Parse asks for, and nothing
 * here keeps state between calls.
 */
#include "flow/LevelStorageData.h"

#include <nlohmann/json.hpp>

#include "config/BoardGeometry.h"
#include "rules/Board.h"
#include "runtime/Json.h"

namespace {

using nlohmann::json;

// Reads a 32-bit whole number `key` of `obj` into `out`; `fallback` when the key may be missing.
bool ReadInt(const json& obj, const char* key, int& out, const std::string& where, std::string& why,
             std::optional<int> fallback = std::nullopt) {
  // On failure `out` is left alone and `why` names the spot: with `where` as "bricks[2]." and
  // `key` as "x", a missing value reads "bricks[2].x: missing".
  auto it = obj.find(key);
  if (it == obj.end()) {
    // The fallback stands in for a missing key only; a value of the wrong kind fails even when
    // there is one.
    if (fallback) {
      out = *fallback;
      return true;
    }
    why = where + key + ": missing";
    return false;
  }
  std::optional<int> v = rt::JsonAs<int>(*it);
  if (!v) {
    why = where + key + ": not a 32-bit whole number";
    return false;
  }
  out = *v;
  return true;
}

// The result points into `obj`, so it is good only while that document lives unchanged; null means
// `why` has been set.
const json* Array(const json& obj, const char* key, std::string& why) {
  auto it = obj.find(key);
  if (it == obj.end()) {
    why = std::string(key) + ": missing";
    return nullptr;
  }
  if (!it->is_array()) {
    why = std::string(key) + ": not an array";
    return nullptr;
  }
  return &*it;
}

}  // namespace

LevelStorageData LevelStorageData::FromLevel(const LevelConfig& level, const std::vector<BrickPos>& hints) {
  LevelStorageData d;
  d.width = level.width;
  d.height = level.height;
  d.bricks = level.bricks;
  // The stakes come without a direction, so each gets 0, the value Parse also uses for a missing
  // "d".
  for (const BrickPos& p : hints) d.hints.push_back({p.x, p.y, 0});
  return d;
}

std::optional<LevelStorageData> LevelStorageData::Parse(const std::string& text, std::string* error) {
  std::string why;
  auto fail = [&]() -> std::optional<LevelStorageData> {
    if (error) *error = why;
    return std::nullopt;
  };
  std::optional<json> j = rt::TryParseJson(text, &why);
  if (!j) return fail();
  if (!j->is_object()) {
    why = "not a JSON object";
    return fail();
  }
  LevelStorageData d;
  if (!ReadInt(*j, "width", d.width, "", why) || !ReadInt(*j, "height", d.height, "", why)) return fail();
  // The size must be settled first, because onBoard measures the bricks and hints against it.
  if (d.width < 1 || d.width > kMaxBoardSize || d.height < 1 || d.height > kMaxBoardSize) {
    why = "the board is " + std::to_string(d.width) + " x " + std::to_string(d.height) + " cells, not 1..24 each way";
    return fail();
  }
  auto onBoard = [&](int x, int y) { return x >= 0 && x < d.width && y >= 0 && y < d.height; };
  const json* bricks = Array(*j, "bricks", why);
  if (!bricks) return fail();
  if (bricks->size() > static_cast<size_t>(rules::kCells)) {
    why = "bricks: more than one a cell";
    return fail();
  }
  for (size_t i = 0; i < bricks->size(); ++i) {
    const json& b = (*bricks)[i];
    const std::string where = "bricks[" + std::to_string(i) + "].";
    if (!b.is_object()) {
      why = "bricks[" + std::to_string(i) + "]: not an object";
      return fail();
    }
    BrickConfig c;
    if (!ReadInt(b, "x", c.x, where, why) || !ReadInt(b, "y", c.y, where, why) || !ReadInt(b, "id", c.id, where, why) ||
        !ReadInt(b, "f", c.f, where, why, 0))
      return fail();
    if (!onBoard(c.x, c.y)) {
      why = "bricks[" + std::to_string(i) + "]: (" + std::to_string(c.x) + ", " + std::to_string(c.y) +
            ") is off the board";
      return fail();
    }
    d.bricks.push_back(c);
  }
  const json* hints = Array(*j, "hints", why);
  if (!hints) return fail();
  if (hints->size() > static_cast<size_t>(rules::kCells)) {
    why = "hints: more than one a cell";
    return fail();
  }
  for (size_t i = 0; i < hints->size(); ++i) {
    const json& h = (*hints)[i];
    const std::string where = "hints[" + std::to_string(i) + "].";
    if (!h.is_object()) {
      why = "hints[" + std::to_string(i) + "]: not an object";
      return fail();
    }
    HintPos p;
    if (!ReadInt(h, "x", p.x, where, why) || !ReadInt(h, "y", p.y, where, why) || !ReadInt(h, "d", p.d, where, why, 0))
      return fail();
    if (!onBoard(p.x, p.y)) {
      why = "hints[" + std::to_string(i) + "]: (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
            ") is off the board";
      return fail();
    }
    d.hints.push_back(p);
  }
  return d;
}

std::string LevelStorageData::ToJson() const {
  using Ordered = nlohmann::ordered_json;
  // An ordered object keeps the keys as inserted, where the plain json type would sort them by
  // name.
  Ordered out = Ordered::object();
  out["width"] = width;
  out["height"] = height;
  // Set up before the loop so that a level without bricks still writes an empty array; Parse
  // refuses a text where the key is missing.
  out["bricks"] = Ordered::array();
  for (const BrickConfig& b : bricks)
    out["bricks"].push_back(Ordered{{"x", b.x}, {"y", b.y}, {"id", b.id}, {"f", b.f}});
  out["hints"] = Ordered::array();
  for (const HintPos& h : hints) out["hints"].push_back(Ordered{{"x", h.x}, {"y", h.y}, {"d", h.d}});
  return out.dump();
}

LevelConfig LevelStorageData::ToLevel(int id) const {
  LevelConfig level;
  level.id = id;
  level.width = width;
  level.height = height;
  level.bricks = bricks;
  if (!hints.empty()) level.points = HintCells();
  return level;
}

std::vector<BrickPos> LevelStorageData::HintCells() const {
  // The direction is dropped; order and repeats are kept.
  std::vector<BrickPos> cells;
  for (const HintPos& h : hints) cells.push_back({h.x, h.y});
  return cells;
}
