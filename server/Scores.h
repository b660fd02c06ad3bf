#pragma once
#include <cstdint>

namespace server {

// Lower bound of the 95 % Wilson interval of likes over feedback; 0 without feedback.
double WilsonLowerBound(int64_t likes, int64_t feedback);
// Win rate pulled towards the mean by five imaginary plays: (wins + 5 m) / (plays + 5).
double SmoothedWinRate(int64_t wins, int64_t plays, double meanWinRate);
constexpr int kHardMinPlays = 10;  // the hardest list only ranks levels played this often

}  // namespace server
