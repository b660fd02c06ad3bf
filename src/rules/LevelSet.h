#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "config/LevelConfig.h"
#include "rules/Board.h"

namespace rules {

// What the solver measured of one level of a set.
struct LevelFigures {
  int id = 0;
  int minimum = -1;         // fewest stakes that win; -1 when none within the allowance
  int64_t solutions = 0;    // distinct winning sets of `minimum` stakes
  int64_t nodes = 0;        // runs the solver made to prove the minimum
  int64_t searchNodes = 0;  // runs of the full search of the minimum's depth
  int woodCount = 0;
  int points = 0;  // stakes of the level's own solution
  bool proven = false;

  int slack() const { return woodCount - minimum; }
  // How hard the level is: log10 of the stake sets of the minimum's depth the search had to try
  // per winning set, as if a player tried plausible fences at random.
  double Difficulty() const;
};

// The rules a level set keeps, one message a breach.
struct SetRules {
  // A level harder than each of the `peakWindow` levels before it is a hard level; the next
  // three levels are never all harder than it.
  int peakWindow = 4;
  // The mean difficulty of each block of `block` levels is not below that of the block before
  // by more than `blockDip`, and the last block's is at least `rise` above the first's.
  int block = 20;
  double blockDip = 0.25;
  double rise = 1.0;
  // The mean slack (stakes allowed beyond the fewest) of a block is never above that of the
  // block before: generous early, tight late.
};
std::vector<std::string> CurveFaults(const std::vector<LevelFigures>& figures, const SetRules& rules = {});

// Two levels are near-duplicates when, after mirroring one of them (across either axis, or both)
// and shifting it, at most `maxDiff` elements would have to be moved, added, taken away or
// swapped for another kind to turn one into the other. An element is its kind's type and the
// cells its footprint covers.
struct NearDuplicate {
  int a = 0, b = 0;  // level ids
  int differing = 0;
  std::string how;  // "as they stand", "mirrored left to right", ...
};
std::vector<NearDuplicate> NearDuplicates(const std::vector<LevelConfig>& levels, const KindTable& kinds,
                                          int maxDiff = 2);

}  // namespace rules
