/*
 * Checks the grid search in two ways: hand-written cases pin down tie-breaks, failed searches and
 * one-way cells, and random boards compare it with Reference, a plain implementation of the same
 * rules. The comparison covers not only the path but also the cost and node numbering, so a faster
 * search must visit and number nodes in the same order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "board/AStar.h"

namespace {

using Point = AStar::Point;

// Execute must return a node even when the search fails. `end` keeps it alive while PathOf walks
// the chain.
std::vector<Point> Search(const FlagMap& map, Point from, Point to, bool trackFail, bool* success = nullptr) {
  AStar::NodePtr end = AStar::Instance().Execute(map, from.x, from.y, to.x, to.y, trackFail);
  if (success) *success = end->success;
  return AStar::PathOf(end.get());
}

// The search as the rules describe it: an ordered open map, a closed set, a counter for every
// node made. Slow and plain, to hold the fast one to.
struct Reference {
  struct Node {
    Point p;
    int parent;  // into nodes, -1 for the start
    int gn, hn, fn, index;
  };
  std::vector<Node> nodes;
  int counter = 0;

  // Only the flag of the entered cell b matters: 2 needs y to grow, 3 needs y to shrink, and any
  // other nonzero value blocks.
  static bool Reachable(const FlagMap& m, Point a, Point b) {
    if (b.x < 0 || b.y < 0 || b.x >= 24 || b.y >= 24) return false;
    int v = m[b.x][b.y];
    return v == 0 || (v == 2 && a.y < b.y) || (v == 3 && b.y < a.y);
  }

  // Returns the end node's position in nodes and whether it is the destination.
  std::pair<int, bool> Run(const FlagMap& m, Point s, Point d, bool trackFail) {
    auto h = [&](Point p) { return std::abs(p.x - d.x) + std::abs(p.y - d.y); };
    nodes.push_back({s, -1, 0, h(s), h(s), 0});
    counter = 0;
    std::map<Point, int> open{{s, 0}};
    std::set<Point> closed;
    // Without trackFail this stays at the start node, so a failed search yields a path of one
    // point.
    int best = 0;
    float bestToDist = static_cast<float>((s.x - d.x) * (s.x - d.x) + (s.y - d.y) * (s.y - d.y));
    float bestFromStart = 0;
    while (!open.empty()) {
      auto cur = open.begin();
      for (auto it = open.begin(); it != open.end(); ++it) {
        const Node& a = nodes[it->second];
        const Node& b = nodes[cur->second];
        // Lowest fn wins, then the lower index, meaning the node made earlier.
        if (a.fn < b.fn || (a.fn == b.fn && a.index < b.index)) cur = it;
      }
      int ci = cur->second;
      // A copy, because push_back below may move the vector's storage.
      Node c = nodes[ci];
      if (c.p == d) return {ci, true};
      if (trackFail) {
        float e = static_cast<float>((c.p.x - d.x) * (c.p.x - d.x) + (c.p.y - d.y) * (c.p.y - d.y));
        float st = static_cast<float>((c.p.x - s.x) * (c.p.x - s.x) + (c.p.y - s.y) * (c.p.y - s.y));
        // The distances are squared whole numbers, so the tolerance simply means equal. On a full
        // tie the earlier node stays.
        if (bestToDist > e || (std::fabs(bestToDist - e) < 0.01f && bestFromStart > st)) {
          best = ci;
          bestFromStart = st;
          bestToDist = e;
        }
      }
      open.erase(cur);
      closed.insert(c.p);
      // This order sets the indices and so decides ties: x - 1, x + 1, y - 1, y + 1.
      const Point around[4] = {{c.p.x - 1, c.p.y}, {c.p.x + 1, c.p.y}, {c.p.x, c.p.y - 1}, {c.p.x, c.p.y + 1}};
      for (Point n : around) {
        if (!Reachable(m, c.p, n) || closed.count(n)) continue;
        // The counter advances even when the node is then dropped for not being cheaper. The start
        // also has index 0, but it has left the open map before any neighbour is made.
        Node made{n, ci, c.gn + 1, h(n), c.gn + 1 + h(n), counter++};
        auto it = open.find(n);
        if (it == open.end() || made.fn < nodes[it->second].fn) {
          nodes.push_back(made);
          // The replaced node stays in `nodes`, so parent positions remain valid.
          open[n] = static_cast<int>(nodes.size()) - 1;
        }
      }
    }
    return {best, false};
  }

  std::vector<Point> Path(int i) const {
    std::vector<Point> path;
    // Follows parents until the start's -1, inserting at the front so the path runs from start to
    // end.
    for (; i >= 0; i = nodes[i].parent) path.insert(path.begin(), nodes[i].p);
    return path;
  }
};

TEST(AStar, EmptyGridPathsFollowTheTieBreaks) {
  FlagMap empty{};
  struct Case {
    Point from, to;
    std::vector<Point> path;
  };
  const Case cases[] = {
      {{0, 0}, {2, 0}, {{0, 0}, {1, 0}, {2, 0}}},
      // The node for (1, 1) made from (1, 0) stays; the equal one made later from (0, 1) is dropped.
      {{0, 0}, {1, 1}, {{0, 0}, {1, 0}, {1, 1}}},
      // Along the row first, then up the target's column.
      {{5, 5}, {8, 8}, {{5, 5}, {6, 5}, {7, 5}, {8, 5}, {8, 6}, {8, 7}, {8, 8}}},
      {{3, 3}, {3, 3}, {{3, 3}}},
  };
  for (const Case& c : cases) {
    bool ok = false;
    EXPECT_EQ(Search(empty, c.from, c.to, false, &ok), c.path) << c.from.x << "," << c.from.y;
    EXPECT_TRUE(ok);
  }
}

TEST(AStar, FailedSearchReturnsTheClosestApproachOrTheStart) {
  // A target fenced on four sides.
  FlagMap map{};
  // (9, 5) and (9, 7) are both at squared distance 2 from the target and 17 from the start; (9, 5)
  // is reached first because y - 1 comes before y + 1.
  for (Point p : {Point{9, 6}, Point{11, 6}, Point{10, 5}, Point{10, 7}}) map[p.x][p.y] = 1;
  bool ok = true;
  // Two cells touch the fence diagonally at the same distance; the one nearer the start wins.
  EXPECT_EQ(Search(map, {5, 6}, {10, 6}, true, &ok),
            (std::vector<Point>{{5, 6}, {6, 6}, {7, 6}, {8, 6}, {8, 5}, {9, 5}}));
  EXPECT_FALSE(ok);
  // Set back to true so that the false from the search before cannot satisfy the next check.
  ok = true;
  EXPECT_EQ(Search(map, {5, 6}, {10, 6}, false, &ok), (std::vector<Point>{{5, 6}}));
  EXPECT_FALSE(ok);
}

TEST(AStar, RaftLanesAreOneWay) {
  FlagMap map{};
  map[5][5] = 2;  // enter only moving up
  map[6][5] = 3;  // enter only moving down
  map[7][5] = 1;
  map[8][5] = 7;  // any other value blocks too
  AStar& a = AStar::Instance();
  struct Case {
    Point from, to;
    bool reachable;
  };
  // Cell (5, 5) lets in a move from (5, 4), where y grows, but not one from (5, 6) or sideways
  // from (4, 5).
  const Case cases[] = {
      {{5, 4}, {5, 5}, true},  {{5, 6}, {5, 5}, false}, {{4, 5}, {5, 5}, false}, {{6, 6}, {6, 5}, true},
      {{6, 4}, {6, 5}, false}, {{7, 4}, {7, 5}, false}, {{8, 4}, {8, 5}, false}, {{0, 0}, {-1, 0}, false},
      {{23, 0}, {24, 0}, false}, {{1, 1}, {1, 2}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(a.IsReachable(map, c.from, c.to), c.reachable) << c.from.x << "," << c.from.y << " -> " << c.to.x << ","
                                                              << c.to.y;
}

TEST(AStar, MatchesThePlainOpenMapSearchOnRandomBoards) {
  // The fixed seed repeats the same boards on each run with the same standard library, so a
  // failing round can be replayed.
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> cell(0, 23), roll(0, 99);
  for (int round = 0; round < 300; ++round) {
    FlagMap map{};
    int density = round % 5 * 8;  // 0 % to 32 % blocked
    for (int x = 0; x < 24; ++x)
      for (int y = 0; y < 24; ++y) {
        int r = roll(rng);
        // At density 16, rolls 0 to 15 block, 16 to 19 give 2, 20 to 23 give 3 and the rest are
        // free.
        map[x][y] = r < density ? 1 : r < density + 4 ? 2 : r < density + 8 ? 3 : 0;
      }
    Point from{cell(rng), cell(rng)}, to{cell(rng), cell(rng)};
    // Only the start is cleared; the target may stay blocked, which brings failed searches into
    // the comparison.
    map[from.x][from.y] = 0;
    // Alternates against the five densities, so each density runs 30 times with tracking and 30
    // times without.
    bool trackFail = round % 2 == 0;
    Reference ref;
    auto [endIndex, found] = ref.Run(map, from, to, trackFail);
    AStar::NodePtr end = AStar::Instance().Execute(map, from.x, from.y, to.x, to.y, trackFail);
    ASSERT_EQ(end->success, found) << "round " << round;
    ASSERT_EQ(AStar::PathOf(end.get()), ref.Path(endIndex)) << "round " << round;
    ASSERT_EQ(end->index, ref.nodes[endIndex].index) << "round " << round;
    ASSERT_EQ(end->fn, ref.nodes[endIndex].fn) << "round " << round;
    // Also counts the dropped nodes, and holds only if Execute on the shared instance starts
    // numbering afresh for each search.
    ASSERT_EQ(AStar::Instance().index, ref.counter) << "round " << round;
  }
}

}  // namespace
