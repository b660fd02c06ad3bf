#pragma once

namespace rules {

// A target with its straight-line distance from the walker.
struct KeyedTarget {
  int id;
  double distance;
};

// Sorts by distance the way the board's lists have always been sorted: an introspective sort
// whose comparison answers "after" for a greater or equal distance and "before" otherwise, never
// "equal". Equal distances swap places in lists of two or three and keep their order in lists of
// 4 to 16; longer lists are quick-sorted.
void SortTargets(KeyedTarget* keys, int n);

}  // namespace rules
