/*
 * Turns raw counts into scores that hold back levels with few votes or plays.
 */
#include "Scores.h"

#include <cmath>

namespace server {

double WilsonLowerBound(int64_t likes, int64_t feedback) {
  // Also avoids dividing by zero. One like of one scores only about 0.21.
  if (feedback <= 0 || likes <= 0) return 0;
  const double z = 1.959963984540054, n = static_cast<double>(feedback);
  const double p = static_cast<double>(likes) / n;
  const double z2 = z * z;
  return (p + z2 / (2 * n) - z * std::sqrt((p * (1 - p) + z2 / (4 * n)) / n)) / (1 + z2 / n);
}

// With a mean of 0.5, no plays give 0.5 and one win in one play gives 3.5 / 6, about 0.58.
double SmoothedWinRate(int64_t wins, int64_t plays, double meanWinRate) {
  return (static_cast<double>(wins) + 5 * meanWinRate) / (static_cast<double>(plays) + 5);
}

}  // namespace server
