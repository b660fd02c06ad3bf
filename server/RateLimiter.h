#pragma once
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

// Per-address token buckets: `perMinute` requests a minute, in bursts of as many. 0 turns the
// limit off.
class RateLimiter {
 public:
  explicit RateLimiter(int perMinute) : perMinute_(perMinute) {}
  // Whether this address may make one more request now (and counts it).
  bool Allow(const std::string& address);

 private:
  struct Bucket {
    double tokens = 0;
    std::chrono::steady_clock::time_point last;
  };
  int perMinute_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace server
