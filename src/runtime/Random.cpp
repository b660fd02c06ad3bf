/*
 * Draws numbers from one shared generator, made on first use with a fixed seed that Seed can
 * replace.
 */
#include "runtime/Random.h"

namespace rt {
namespace {
std::mt19937_64& Gen() {
  static std::mt19937_64 gen(20261223u);
  return gen;
}
}  // namespace

void Random::Seed(uint64_t seed) { Gen().seed(seed); }
std::mt19937_64& Random::Engine() { return Gen(); }

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // This distribution includes both ends, hence the minus one: Range(0, 3) gives 0, 1 or 2.
  std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
  return d(Gen());
}

float Random::Range(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  std::uniform_real_distribution<float> d(minInclusive, maxInclusive);
  return d(Gen());
}

float Random::Value() { return Range(0.0f, 1.0f); }

}  // namespace rt
