/*
 * Turns level JSON into LevelConfig data and decides whether an uploaded level can be played. Read
 * parses the content strictly and fills why at the first problem; Check builds on it, validates
 * the result against the element table and then plays the level twice, with the hints as stakes
 * and without stakes. LoadElements supplies the records that the table is built from.
 * ReadLevelConfig is a separate entry for complete level records and shares the brick and cell
 * readers with Read.
 */
#include "LevelCheck.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "JsonFields.h"
#include "config/BoardGeometry.h"
#include "rules/LevelValidator.h"
#include "rules/Run.h"

namespace server {

namespace {

// Game time after Run before a check gives up: far beyond any run a full board can make.
constexpr int64_t kCheckMicros = 300 * 1000000LL;

// The editor makes boards of the full size only.
bool KnownSize(int w, int h) { return w == kMaxBoardSize && h == kMaxBoardSize; }

std::optional<std::vector<BrickConfig>> ReadBricks(const nlohmann::json& obj, std::string& why) {
  auto it = obj.find("bricks");
  if (it == obj.end() || !it->is_array()) {
    why = "\"bricks\" must be an array";
    return std::nullopt;
  }
  // The size is tested before the loop, so an oversized array is refused without reading its
  // elements.
  if (it->size() > static_cast<size_t>(kMaxBricks)) {
    why = "more than " + std::to_string(kMaxBricks) + " bricks";
    return std::nullopt;
  }
  std::vector<BrickConfig> bricks;
  for (size_t i = 0; i < it->size(); ++i) {
    const auto& b = (*it)[i];
    auto x = IntField(b, "x"), y = IntField(b, "y"), id = IntField(b, "id");
    // A missing f counts as 0, but an f that is present with a wrong type or range refuses the
    // whole level.
    std::optional<int64_t> f = b.is_object() && b.contains("f") ? IntField(b, "f") : std::optional<int64_t>(0);
    if (!x || !y || !id || !f) {
      why = "bricks[" + std::to_string(i) + "] needs whole-number x, y, id and f";
      return std::nullopt;
    }
    bricks.push_back({static_cast<int>(*x), static_cast<int>(*y), static_cast<int>(*id), static_cast<int>(*f)});
  }
  return bricks;
}

// The name goes into the reason, as in "hints[3] needs whole-number x and y". Other keys of a cell
// are ignored here.
std::optional<std::vector<BrickPos>> ReadCells(const nlohmann::json& list, const char* name, size_t max,
                                               std::string& why) {
  if (!list.is_array() || list.size() > max) {
    why = std::string("\"") + name + "\" must be an array of at most " + std::to_string(max) + " cells";
    return std::nullopt;
  }
  std::vector<BrickPos> cells;
  for (size_t i = 0; i < list.size(); ++i) {
    auto x = IntField(list[i], "x"), y = IntField(list[i], "y");
    if (!x || !y) {
      why = std::string(name) + "[" + std::to_string(i) + "] needs whole-number x and y";
      return std::nullopt;
    }
    cells.push_back({static_cast<int>(*x), static_cast<int>(*y)});
  }
  return cells;
}

// Reports the first fault alone, as "field: message"; an empty string means the validator found
// none.
std::string Faults(const LevelConfig& level, const rules::KindTable& kinds) {
  std::vector<rules::LevelFault> faults = rules::ValidateLevel(level, kinds);
  if (faults.empty()) return {};
  return faults.front().field + ": " + faults.front().message;
}

}  // namespace

LevelCheck::LevelCheck(const std::vector<ElementDetailConfig>& elements) : kinds_(elements) {}

std::optional<StoredLevel> LevelCheck::Read(const std::string& content, std::string& why) const {
  std::optional<nlohmann::json> j = ParseJson(content);
  if (!j || !j->is_object()) {
    why = "the content is not a JSON object";
    return std::nullopt;
  }
  auto w = IntField(*j, "width"), h = IntField(*j, "height");
  // Both optionals are tested before they are dereferenced, so a missing width gives the same
  // reason as a wrong one.
  if (!w || !h || !KnownSize(static_cast<int>(*w), static_cast<int>(*h))) {
    why = "the board must be " + std::to_string(kMaxBoardSize) + " x " + std::to_string(kMaxBoardSize) + " cells";
    return std::nullopt;
  }
  StoredLevel out;
  out.level.width = static_cast<int>(*w);
  out.level.height = static_cast<int>(*h);
  auto bricks = ReadBricks(*j, why);
  if (!bricks) return std::nullopt;
  out.level.bricks = std::move(*bricks);
  auto hints = j->find("hints");
  if (hints == j->end()) {
    why = "\"hints\" must be an array";
    return std::nullopt;
  }
  auto cells = ReadCells(*hints, "hints", kMaxHints, why);
  if (!cells) return std::nullopt;
  // ReadCells has already proved that each hint is an object. An optional "d" is checked for type
  // and range but not kept in the result.
  for (size_t i = 0; i < hints->size(); ++i)
    if ((*hints)[i].contains("d") && !IntField((*hints)[i], "d")) {
      why = "hints[" + std::to_string(i) + "].d must be a 32-bit whole number";
      return std::nullopt;
    }
  out.hints = *cells;
  out.level.woodCount = static_cast<int>(out.hints.size());
  out.level.points = out.hints;
  return out;
}

// The tests run from cheap to costly, and each returns at once, so a level reaches the simulation
// only after its data has passed.
std::string LevelCheck::Check(const std::string& content) const {
  std::string why;
  std::optional<StoredLevel> stored = Read(content, why);
  if (!stored) return why;
  if (std::string fault = Faults(stored->level, kinds_); !fault.empty()) return fault;
  bool sheep = false;
  // The null test on k matters because Find can return no kind for an id.
  for (const BrickConfig& b : stored->level.bricks)
    if (const rules::Kind* k = kinds_.Find(b.id); k && k->type == WormType::Sheep) sheep = true;
  if (!sheep) return "the level has no sheep";
  if (stored->hints.empty()) return "the level has no hints";

  const rules::Board board = rules::Board::FromLevel(stored->level, kinds_);
  // Each thread reuses its own context from call to call, so every option set here must be
  // assigned again: the previous check on this thread left stopWhenLost true.
  thread_local rules::RunContext ctx;
  ctx.options.recordEvents = false;
  ctx.options.maxMicros = kCheckMicros;
  ctx.options.stopWhenLost = false;
  const rules::RunResult& solved = ctx.Run(board, stored->hints);
  // Compares the stakes really placed with the hints: 3 hints with 2 stakes placed end here, even
  // if the run was won.
  if (solved.stakesPlaced != static_cast<int>(stored->hints.size())) return "a hint stands on a taken cell";
  // Tested before the win, so a run that hits the time limit gets its own reason.
  if (!solved.finished) return "the run with the hints does not end";
  if (!solved.won) return "the level is not won with its hints";
  // The bare run is needed only to see whether it is won, so it may stop once the level is lost.
  // All reads of solved come before this second use of ctx.
  ctx.options.stopWhenLost = true;
  const rules::RunResult& bare = ctx.Run(board);
  if (bare.won) return "the level is won without stakes";
  return {};
}

std::vector<ElementDetailConfig> LoadElements(const std::string& assetsDir) {
  const std::string path = assetsDir + "/Corvale/Config/WormConfigs.json";
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::optional<nlohmann::json> j = ParseJson(text.str());
  // Reading through rdbuf leaves the state of in alone, so !in means the file did not open. An
  // empty file fails in ParseJson instead.
  if (!in || !j || !j->is_array()) throw std::runtime_error("cannot read the element table " + path);
  std::vector<ElementDetailConfig> out;
  for (const auto& e : *j) {
    ElementDetailConfig c;
    // The range 0 to 9 guards the cast to WormType below.
    auto id = IntField(e, "id"), type = IntField(e, "type", 0, 9);
    if (!id || !type) throw std::runtime_error("bad element record in " + path);
    c.id = static_cast<int>(*id);
    c.type = static_cast<WormType>(*type);
    // Width, height and overlap are lenient, unlike id and type: a missing or malformed value
    // falls back to 1, 1 and false.
    c.width = static_cast<int>(IntField(e, "width").value_or(1));
    c.height = static_cast<int>(IntField(e, "height").value_or(1));
    c.overlap = BoolField(e, "overlap").value_or(false);
    // Calling find is fine here because a valid id proves that e is an object. Offset entries that
    // are not numbers are left out.
    if (auto off = e.find("offset"); off != e.end() && off->is_array())
      for (const auto& v : *off)
        if (v.is_number()) c.offset.push_back(v.get<float>());
    out.push_back(std::move(c));
  }
  return out;
}

// Unlike Read, this takes woodCount from the record instead of deriving it and does not restrict
// the board size.
std::optional<LevelConfig> ReadLevelConfig(const nlohmann::json& v, std::string& why) {
  LevelConfig level;
  auto id = IntField(v, "id"), w = IntField(v, "width"), h = IntField(v, "height"), wood = IntField(v, "woodCount");
  if (!id || !w || !h || !wood) {
    why = "a level needs whole-number id, width, height and woodCount";
    return std::nullopt;
  }
  level.id = static_cast<int>(*id);
  level.width = static_cast<int>(*w);
  level.height = static_cast<int>(*h);
  level.woodCount = static_cast<int>(*wood);
  auto bricks = ReadBricks(v, why);
  if (!bricks) return std::nullopt;
  level.bricks = std::move(*bricks);
  // Points may be missing or null, which leaves the list empty; any other value must be a valid
  // cell array.
  if (auto p = v.find("points"); p != v.end() && !p->is_null()) {
    auto cells = ReadCells(*p, "points", rules::kCells, why);
    if (!cells) return std::nullopt;
    level.points = std::move(*cells);
  }
  return level;
}

}  // namespace server
