#pragma once
#include <cstdint>
#include <random>

namespace rt {

// The one random source of the game; --seed fixes it.
class Random {
 public:
  static void Seed(uint64_t seed);
  // Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // Float in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  static float Value();  // [0, 1]
  static std::mt19937_64& Engine();
};

}  // namespace rt
