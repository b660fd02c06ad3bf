/*
 * Searches a grid for a four-neighbour path at cost one per step. FindPath expands nodes from the
 * start, asks Reachable about each neighbour, and follows parent links back to build the path.
 * When the destination cannot be reached, the path leads to a fallback cell instead.
 */
#pragma once
// A* as a textbook writes it, for comparison with rules::PathFinder: nodes on the heap, an open
// list scanned linearly for the smallest f (then the smallest creation number), a closed list
// of cells. Same rules, so the same paths; only slower.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "rules/PathFinder.h"

namespace textbook {

struct Node {
  int x, y, gn, hn, fn, index;
  std::shared_ptr<Node> parent;
};

// Judges only entry into the target cell. A kLaneUp cell is entered only with y growing, from
// (3,4) to (3,5) but not from (2,5); kLaneDown is the reverse. The bounds test comes first, so
// callers may pass neighbours off the board.
inline bool Reachable(const rules::PassGrid& grid, int /*ax*/, int ay, int bx, int by) {
  if (bx < 0 || by < 0 || bx >= rules::kBoardSize || by >= rules::kBoardSize) return false;
  const int v = grid[rules::PaddedIndex(bx, by)];
  if (v == rules::kFree) return true;
  if (v == rules::kLaneUp) return ay < by;
  if (v == rules::kLaneDown) return by < ay;
  return false;
}

// The path, start first; `success` says whether it reaches the destination.
inline std::vector<rules::Cell> FindPath(const rules::PassGrid& grid, rules::Cell src, rules::Cell dst, bool trackFail,
                                         bool& success) {
  std::vector<std::shared_ptr<Node>> open;
  std::vector<bool> closed(rules::kCells, false);
  int counter = 0;
  auto h = [&](int x, int y) { return std::abs(x - dst.x) + std::abs(y - dst.y); };
  open.push_back(std::make_shared<Node>(Node{src.x, src.y, 0, h(src.x, src.y), h(src.x, src.y), 0, nullptr}));
  // Stays the start unless trackFail is set, so a failed search then returns the start cell alone.
  std::shared_ptr<Node> best = open.front(), found;
  int bestToDist = (src.x - dst.x) * (src.x - dst.x) + (src.y - dst.y) * (src.y - dst.y), bestFromStart = 0;
  while (!open.empty()) {
    size_t at = 0;
    for (size_t i = 1; i < open.size(); ++i)
      if (open[i]->fn < open[at]->fn || (open[i]->fn == open[at]->fn && open[i]->index < open[at]->index)) at = i;
    std::shared_ptr<Node> cur = open[at];
    if (cur->x == dst.x && cur->y == dst.y) {
      found = cur;
      break;
    }
    if (trackFail) {
      const int e = (cur->x - dst.x) * (cur->x - dst.x) + (cur->y - dst.y) * (cur->y - dst.y);
      const int s = (cur->x - src.x) * (cur->x - src.x) + (cur->y - src.y) * (cur->y - src.y);
      // Squared straight-line distance to the destination decides, then closeness to the start; on
      // a full tie the earlier expanded cell stays.
      if (e < bestToDist || (e == bestToDist && s < bestFromStart)) {
        best = cur;
        bestToDist = e;
        bestFromStart = s;
      }
    }
    open.erase(open.begin() + static_cast<long>(at));
    closed[rules::CellIndex(cur->x, cur->y)] = true;
    // This order sets the creation numbers, which break ties in f, so reordering the steps can
    // change which of several equally short paths is returned.
    const int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& d : steps) {
      const int nx = cur->x + d[0], ny = cur->y + d[1];
      if (!Reachable(grid, cur->x, cur->y, nx, ny) || closed[rules::CellIndex(nx, ny)]) continue;
      auto node = std::make_shared<Node>(Node{nx, ny, cur->gn + 1, h(nx, ny), cur->gn + 1 + h(nx, ny), counter++, cur});
      auto same = std::find_if(open.begin(), open.end(), [&](const auto& o) { return o->x == nx && o->y == ny; });
      // An equal f keeps the older node with its parent and number; a smaller one brings a new
      // number too.
      if (same == open.end())
        open.push_back(node);
      else if (node->fn < (*same)->fn)
        *same = node;
    }
  }
  success = found != nullptr;
  std::vector<rules::Cell> path;
  for (const Node* n = (found ? found : best).get(); n; n = n->parent.get())
    path.insert(path.begin(), rules::Cell{static_cast<int8_t>(n->x), static_cast<int8_t>(n->y)});
  return path;
}

}  // namespace textbook
