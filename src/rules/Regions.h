#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "rules/PathFinder.h"

namespace rules {

// The free cells of a pass grid, grouped into regions that reach one another by steps to the
// four neighbours, and what a path search from a region's cell reaches: the whole region, and
// when the region borders a raft lane it may enter, the lanes and whatever lies beyond them.
// That is the same from every cell of the region, so a destination outside it fails without a
// search. Free cells stay free while a run goes on (a raft only closes lane cells): regions hold
// for the whole run, and only what lies beyond a lane is found again when the grid has changed.
// Everything is found as it is asked for and kept until Reset.
class Regions {
 public:
  struct Reach {
    bool found = false;
    uint32_t version = 0;
    int beyondBegin = 0;  // the cells beyond lanes, in beyond_
    int beyondEnd = 0;
    PaddedSet cells;      // the region and the cells beyond
  };

  static constexpr int kUnknown = -1;
  static constexpr int kLarge = -2;  // in a region of more cells than a question allowed

  // Forgets everything; the next questions are about `grid`.
  void Reset(const PassGrid& grid);
  // The region of a free cell of the grid, labelled now if it is not yet. With `most`, a region
  // of more cells is left unlabelled and gives kLarge, now and to later questions with a limit.
  int Of(Cell c, int most = kCells);
  // The same just after the path finder's search from the cell failed, from the cells it
  // expanded: everything the cell reaches.
  int OfReached(Cell c, const PathFinder& finder);
  // The region of a free cell if it is labelled, else kUnknown or kLarge.
  int Find(Cell c) const { return labelled_ ? label_[PaddedIndex(c.x, c.y)] : kUnknown; }
  // No lane borders the region: nothing outside it reaches in.
  bool Sealed(int region) const { return sealed_[region]; }
  // What a search from a cell of the region reaches on the grid as it is now; `version` changes
  // whenever the grid does. Valid until the next region is labelled.
  const Reach& ReachOf(int region, uint32_t version);
  // The smallest PathFinder::ApproachKey of the reached cells: the closest approach of a failed
  // search from `src` (a cell of the region) to `dst`.
  int ClosestApproach(int region, const Reach& reach, Cell src, Cell dst) const;

 private:
  int Start(Cell c);
  int Finish(int used);  // the region of cells_[starts_.back(), used)

  const PassGrid* grid_ = nullptr;
  bool labelled_ = false;                    // label_ is cleared for this grid
  std::array<int16_t, kPaddedCells> label_;  // region, kUnknown or kLarge
  std::array<int16_t, kCells> cells_;        // every region's cells (padded), region after region
  std::array<Cell, kCells> edge_;            // every region's cells beside a cell that is not free
  std::vector<int> edgeStarts_;
  std::vector<int> starts_;                  // region r is cells_[starts_[r], starts_[r + 1])
  std::vector<uint8_t> open_;                // borders a lane it may enter
  std::vector<uint8_t> sealed_;              // borders no lane at all
  std::vector<Reach> reach_;                 // per region
  std::vector<int16_t> beyond_;              // cells beyond lanes (padded), reach after reach
  std::vector<Cell> beyondAt_;
};

}  // namespace rules
