/*
 * Sorts targets by distance in place: lists over 16 are split around a pivot, short pieces finish
 * with swaps or insertion, and a piece that has used up its depth allowance is heap sorted. As the
 * comparison never answers "equal", the order of ties follows from the exact sequence of steps.
 * Changing a cutoff, a swap or an argument order can therefore change the result even though the
 * distances stay sorted.
 */
#include "rules/TargetSort.h"

#include <bit>
#include <utility>

namespace rules {

namespace {

int Compare(const KeyedTarget& a, const KeyedTarget& b) { return a.distance >= b.distance ? 1 : -1; }

void SwapIfGreater(KeyedTarget* keys, int i, int j) {
  if (Compare(keys[i], keys[j]) > 0) std::swap(keys[i], keys[j]);
}

void InsertionSort(KeyedTarget* keys, int n) {
  for (int i = 0; i < n - 1; ++i) {
    KeyedTarget t = keys[i + 1];
    int j = i;
    while (j >= 0 && Compare(t, keys[j]) < 0) {
      keys[j + 1] = keys[j];
      --j;
    }
    keys[j + 1] = t;
  }
}

void DownHeap(KeyedTarget* keys, int i, int n) {
  // Positions count from 1, so the children of i are 2i and 2i + 1, stored at keys[2i - 1] and
  // keys[2i].
  KeyedTarget d = keys[i - 1];
  while (i <= n / 2) {
    int child = 2 * i;
    if (child < n && Compare(keys[child - 1], keys[child]) < 0) ++child;
    if (!(Compare(d, keys[child - 1]) < 0)) break;
    keys[i - 1] = keys[child - 1];
    i = child;
  }
  keys[i - 1] = d;
}

void HeapSort(KeyedTarget* keys, int n) {
  for (int i = n / 2; i >= 1; --i) DownHeap(keys, i, n);
  for (int i = n; i > 1; --i) {
    std::swap(keys[0], keys[i - 1]);
    DownHeap(keys, 1, i - 1);
  }
}

int PickPivotAndPartition(KeyedTarget* keys, int n) {
  const int hi = n - 1;
  const int middle = hi >> 1;
  SwapIfGreater(keys, 0, middle);
  SwapIfGreater(keys, 0, hi);
  SwapIfGreater(keys, middle, hi);
  const KeyedTarget pivot = keys[middle];
  std::swap(keys[middle], keys[hi - 1]);
  // The scans need no bounds check: the pivot parked at hi - 1 stops the left one, and keys[0],
  // not greater than the pivot, stops the right one.
  int left = 0, right = hi - 1;
  while (left < right) {
    while (Compare(keys[++left], pivot) < 0) {
    }
    while (Compare(pivot, keys[--right]) < 0) {
    }
    if (left >= right) break;
    std::swap(keys[left], keys[right]);
  }
  if (left != hi - 1) std::swap(keys[left], keys[hi - 1]);
  return left;
}

void IntroSort(KeyedTarget* keys, int n, int depthLimit) {
  while (n > 1) {
    if (n <= 16) {
      if (n == 2) {
        SwapIfGreater(keys, 0, 1);
        return;
      }
      if (n == 3) {
        // Three equal targets A B C become B A C, then C A B, then C B A.
        SwapIfGreater(keys, 0, 1);
        SwapIfGreater(keys, 0, 2);
        SwapIfGreater(keys, 1, 2);
        return;
      }
      InsertionSort(keys, n);
      return;
    }
    if (depthLimit == 0) {
      HeapSort(keys, n);
      return;
    }
    --depthLimit;
    const int p = PickPivotAndPartition(keys, n);
    // The pivot at p is in its final place; the right part recurses and the loop goes on with the
    // left.
    IntroSort(keys + p + 1, n - (p + 1), depthLimit);
    n = p;
  }
}

}  // namespace

void SortTargets(KeyedTarget* keys, int n) {
  if (n < 2) return;
  IntroSort(keys, n, 2 * (std::bit_width(static_cast<unsigned>(n)) - 1 + 1));
}

}  // namespace rules
