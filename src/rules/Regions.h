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
    PaddedSet cells;  // the region and the cells beyond
  };

  static constexpr int kUnknown = -1;
  static constexpr int kLarge = -2;  // in a region of more cells than a question allowed

  // Forgets everything; the next questions are about `grid`.
  void Reset(const PassGrid& grid);
  // The same when the caller knows the grid's free cells (bit y of column x) and whether it has
  // lane cells.
  void Reset(const PassGrid& grid, const ColumnBits& free, bool lanes);
  // The region of a free cell of the grid, labelled now if it is not yet. With `most`, a region
  // of more cells is left unlabelled and gives kLarge, now and to later questions with a limit.
  int Of(Cell c, int most = kCells);
  // The region of a free cell if it is labelled, else kUnknown or kLarge.
  int Find(Cell c) const;
  // No lane borders the region: nothing outside it reaches in.
  bool Sealed(int region) const { return sealed_[region]; }
  // What a search from a cell of the region reaches on the grid as it is now; `version` changes
  // whenever the grid does. Valid until the next region is labelled.
  const Reach& ReachOf(int region, uint32_t version) {
    const Reach& r = reach_[region];
    return r.found && (r.version == version || !open_[region]) ? r : FindReach(region, version);
  }
  // The smallest PathFinder::ApproachKey of the reached cells: the closest approach of a failed
  // search from `src` (a cell of the region) to `dst`.
  int ClosestApproach(int region, const Reach& reach, Cell src, Cell dst) const;

 private:
  // Cells by column, a bit per row; columns 0 and kBoardSize + 1 stand for those off the board.
  using Columns = std::array<uint32_t, kBoardSize + 2>;
  static bool Has(const Columns& cells, Cell c) { return (cells[c.x + 1] >> c.y & 1) != 0; }
  void MaskFree();
  void Flood(Cell c, Columns& cells) const;
  int Label(const Columns& cells);
  const Reach& FindReach(int region, uint32_t version);

  const PassGrid* grid_ = nullptr;
  bool masked_ = false;  // free_ and lanes_ are known for this grid
  bool lanes_ = false;   // the grid has lane cells (rafts only ever close them)
  Columns free_;
  Columns large_;               // cells of regions too large for a question
  std::vector<Columns> cells_;  // per region
  // On a grid with lanes, every region's cells beside a cell that is not free: region r's are
  // edge_[edgeBegin_[r], edgeEnd_[r]).
  std::array<Cell, kCells> edge_;
  int edgesUsed_ = 0;
  std::vector<int> edgeBegin_, edgeEnd_;
  std::vector<uint8_t> open_;    // borders a lane it may enter
  std::vector<uint8_t> sealed_;  // borders no lane at all
  std::vector<Reach> reach_;     // per region
  std::vector<int16_t> beyond_;  // cells beyond lanes (padded), reach after reach
  std::vector<Cell> beyondAt_;
};

}  // namespace rules
