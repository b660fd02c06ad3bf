#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// Passability grid of the board, indexed [column][row].
constexpr int kBoardSize = 24;
using FlagMap = std::array<std::array<int, kBoardSize>, kBoardSize>;

// Deterministic grid path finder. The open list is ordered by (fn, index): the smallest fn first,
// among equal fn the node made first. A node for a cell that already has an open node replaces
// it only with a strictly smaller fn. One shared instance serves all searches, one at a time.
class AStar {
 public:
  struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
    bool operator<(const Point& o) const { return x != o.x ? x < o.x : y < o.y; }
  };

  struct ANode {
    Point point;
    const ANode* parent = nullptr;  // none for the start
    int gn = 0;                     // steps from the start
    int hn = 0;                     // Manhattan distance to the destination
    int fn = 0;                     // gn + hn
    bool success = false;
    int index = 0;                  // creation number, the tie-breaker
  };
  // A returned node keeps its whole parent chain alive.
  using NodePtr = std::shared_ptr<const ANode>;

  static AStar& Instance();
  AStar();

  // Searches from (srcX, srcY) to (distX, distY) on `map`. Returns the destination node marked
  // success, or else the closest approach when trackFail is set (the start node otherwise), not
  // marked success. Diagonal moves, when allowed, come after the four straight ones and cost 1.
  NodePtr Execute(const FlagMap& map, int srcX, int srcY, int distX, int distY, bool trackFail,
                  int reachableVal = 0, bool allowDiagonal = false);

  // Whether a walker may step from a to b on the map.
  bool IsReachable(const FlagMap& map, Point a, Point b) const;

  // The cells of a path from its start to the given end node.
  static std::vector<Point> PathOf(const ANode* end);
  // Number of nodes of a path, the start included.
  static int PathLength(const ANode* end);

  // State of the last search.
  Point start;
  Point dist;
  int reachableVal = 0;
  int index = 0;  // the next creation number

 private:
  static constexpr int kCells = kBoardSize * kBoardSize;
  static constexpr int kMaxNodes = kCells * 8 + 8;
  static constexpr int kMaxFn = 2048;

  struct Slot {
    int16_t x, y;
    int16_t parent;  // slot of the parent, -1 for the start
    int16_t gn, hn, fn;
    int16_t next;    // next slot in the same fn bucket
    int16_t pad;
    int32_t index;
  };

  void Push(int slot);
  int PopMin();
  void ClearBuckets();
  NodePtr Materialize(int slot, bool success) const;

  std::vector<Slot> slots_ = std::vector<Slot>(kMaxNodes);
  // Per cell: its open node (-1 for none) and whether it is closed; cleared for every search.
  std::array<int16_t, kCells> openSlot_{};
  std::array<uint8_t, kCells> closed_{};
  // Open list: one first-in first-out bucket per fn. Nodes are made in increasing index order,
  // so each bucket stays sorted by index; replaced nodes are skipped when popped. Buckets used
  // by a search are emptied again when it ends.
  std::array<int16_t, kMaxFn> head_;
  std::array<int16_t, kMaxFn> tail_;
  int minFn_ = 0;
  int maxFn_ = -1;
  int usedLo_ = kMaxFn;
  int usedHi_ = -1;
};
