#include "RateLimiter.h"

#include <algorithm>

namespace server {

bool RateLimiter::Allow(const std::string& address) {
  if (perMinute_ <= 0) return true;
  const auto now = std::chrono::steady_clock::now();
  const double rate = perMinute_ / 60.0;  // tokens a second
  std::lock_guard lock(mutex_);
  // Buckets that have filled up again are forgotten, so the table stays small.
  if (buckets_.size() > 100000)
    std::erase_if(buckets_, [&](const auto& e) {
      return e.second.tokens + std::chrono::duration<double>(now - e.second.last).count() * rate >= perMinute_;
    });
  auto [it, fresh] = buckets_.try_emplace(address, Bucket{static_cast<double>(perMinute_), now});
  Bucket& b = it->second;
  if (!fresh) {
    b.tokens = std::min<double>(perMinute_, b.tokens + std::chrono::duration<double>(now - b.last).count() * rate);
    b.last = now;
  }
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

}  // namespace server
