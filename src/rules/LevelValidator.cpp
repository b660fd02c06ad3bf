/*
 * Checks one level's data against the board size and the kind table, and gathers the faults
 * instead of stopping at the first. It goes through the size, the bricks, the solution stakes and
 * the allowance in that order. The size as given bounds the later position checks, so a wrong size
 * can bring further faults with it.
 */
#include "rules/LevelValidator.h"

#include <cstdint>

namespace rules {

namespace {

std::string CellText(int64_t x, int64_t y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

std::string Indexed(const char* field, size_t i) { return std::string(field) + "[" + std::to_string(i) + "]"; }

}  // namespace

std::string LevelFault::Describe(int levelId) const {
  return "level " + std::to_string(levelId) + ", " + field + ": " + message;
}

std::vector<LevelFault> ValidateLevel(const LevelConfig& level, const KindTable& kinds) {
  std::vector<LevelFault> faults;
  // Gives one fault even when both sides are out of range: the field is then "width", and the
  // message shows both numbers.
  if (level.width < 1 || level.width > kBoardSize || level.height < 1 || level.height > kBoardSize)
    faults.push_back({level.width < 1 || level.width > kBoardSize ? "width" : "height",
                      "board " + std::to_string(level.width) + "x" + std::to_string(level.height) +
                          " is not within 1.." + std::to_string(kBoardSize)});

  // Cells are compared in 64 bits: level data may hold any 32-bit value.
  auto onBoard = [&](int64_t x, int64_t y) { return x >= 0 && x < level.width && y >= 0 && y < level.height; };
  for (size_t i = 0; i < level.bricks.size(); ++i) {
    const BrickConfig& b = level.bricks[i];
    const Kind* kind = kinds.Find(b.id);
    if (!kind)
      faults.push_back({Indexed("bricks", i),
                        "brick at " + CellText(b.x, b.y) + " names unknown element kind " + std::to_string(b.id)});
    if (!onBoard(b.x, b.y)) {
      faults.push_back({Indexed("bricks", i),
                        "brick of kind " + std::to_string(b.id) + " at " + CellText(b.x, b.y) + " is off the board"});
      // One fault for the position is enough, so the footprint is not tested too. An unknown kind
      // may already have been reported for the same brick.
      continue;
    }
    if (!kind) continue;
    // The footprint's corners: the anchor is its centre, or right of / above the centre line.
    const int64_t x0 = int64_t{b.x} - kind->width / 2, y0 = int64_t{b.y} - kind->height / 2;
    // On a 24x24 board, a 3x2 kind at (23, 23) covers columns 22 to 24 and rows 22 to 23, so the
    // cell reported is (24, 22).
    const int64_t x1 = x0 + kind->width - 1, y1 = y0 + kind->height - 1;
    if (!onBoard(x0, y0) || !onBoard(x1, y1)) {
      const int64_t cx = x0 < 0 ? x0 : (x1 >= level.width ? x1 : x0);
      const int64_t cy = y0 < 0 ? y0 : (y1 >= level.height ? y1 : y0);
      faults.push_back({Indexed("bricks", i), "brick of kind " + std::to_string(b.id) + " at " + CellText(b.x, b.y) +
                                                  " (" + std::to_string(kind->width) + "x" +
                                                  std::to_string(kind->height) + ") reaches off the board at " +
                                                  CellText(cx, cy)});
    }
  }

  // A named object, because `points` may refer to it until the function ends.
  const std::vector<BrickPos> none;
  const std::vector<BrickPos>& points = level.points ? *level.points : none;
  for (size_t i = 0; i < points.size(); ++i)
    if (!onBoard(points[i].x, points[i].y))
      faults.push_back(
          {Indexed("points", i), "solution stake at " + CellText(points[i].x, points[i].y) + " is off the board"});
  // Signed on both sides: compared as unsigned, a negative woodCount would turn into a huge
  // allowance and pass. An allowance equal to the number of stakes is enough.
  if (int64_t{level.woodCount} < static_cast<int64_t>(points.size()))
    faults.push_back({"woodCount", "woodCount " + std::to_string(level.woodCount) + " is below the " +
                                       std::to_string(points.size()) + " solution stakes"});
  return faults;
}

}  // namespace rules
