// The sort of a walker's targets by distance, on lists long enough to be quick-sorted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "config/LevelConfig.h"
#include "rules/TargetSort.h"

namespace {

TEST(TargetSort, LongListsAreSortedByDistanceToo) {
  const BrickPos from{12, 12};
  // Cells all over the board, in a scattered order (37 is prime to 576).
  std::vector<BrickPos> scattered;
  for (int i = 1; scattered.size() < 60; ++i) {
    BrickPos p{(i * 37) % 576 % 24, (i * 37) % 576 / 24};
    if (!(p == from)) scattered.push_back(p);
  }
  // Two rings of equal distances around the walker: 5 and 7.07 cells.
  std::vector<BrickPos> rings;
  for (auto [dx, dy] :
       std::vector<std::pair<int, int>>{{5, 0}, {1, 7}, {0, 5},  {-7, 1}, {-5, 0},  {-1, -7}, {0, -5}, {7, -1},
                                        {3, 4}, {5, 5}, {-4, 3}, {-5, 5}, {-3, -4}, {-5, -5}, {4, -3}, {5, -5},
                                        {4, 3}, {7, 1}, {-3, 4}, {-1, 7}, {-4, -3}, {-7, -1}, {3, -4}, {1, -7}})
    rings.push_back({from.x + dx, from.y + dy});
  const struct {
    const char* name;
    std::vector<BrickPos> cells;
  } cases[] = {{"17 scattered", {scattered.begin(), scattered.begin() + 17}},
               {"60 scattered", scattered},
               {"24 on two rings", rings}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<rules::KeyedTarget> keys;
    for (size_t i = 0; i < c.cells.size(); ++i) {
      const double dx = c.cells[i].x - from.x, dy = c.cells[i].y - from.y;
      keys.push_back({static_cast<int>(i), std::sqrt(dx * dx + dy * dy) * 0.3});
    }
    rules::SortTargets(keys.data(), static_cast<int>(keys.size()));
    for (size_t i = 1; i < keys.size(); ++i) EXPECT_LE(keys[i - 1].distance, keys[i].distance) << i;
    std::vector<int> ids;
    for (const rules::KeyedTarget& k : keys) ids.push_back(k.id);
    std::sort(ids.begin(), ids.end());
    for (size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(ids[i], static_cast<int>(i));  // the same targets, each once
  }
}

}  // namespace
