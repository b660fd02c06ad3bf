#pragma once
#include <array>
#include <span>

// One row of a weighted draw: {minimum, maximum, percent}; the value is uniform in
// minimum..maximum (both inclusive) and the row is chosen with that percent.
using PossibilityRow = std::array<int, 3>;
using PossibilityTable = std::span<const PossibilityRow>;

// The reward draws of the result dialogs.
struct RewardPossibility {
  // Multiplier of the first-win reward.
  static constexpr std::array<PossibilityRow, 5> MultiClaimPossibility{
      {{5, 7, 10}, {8, 10, 20}, {11, 13, 30}, {14, 16, 30}, {17, 20, 10}}};
  // Diamonds of the replay video reward.
  static constexpr std::array<PossibilityRow, 4> MultiDiamondsPossibility{
      {{21, 40, 10}, {41, 60, 40}, {61, 80, 35}, {81, 100, 15}}};
};
