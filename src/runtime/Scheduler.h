#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <queue>
#include <vector>

#include "runtime/Node.h"

namespace rt {

// Order of work due at the same instant: tweens reach their end values first, then composite
// sequences close, then timed callbacks run; within a phase, in the order they were scheduled.
enum class Phase : int { TweenEnd = 0, SequenceEnd = 1, Timer = 2 };

using TimerId = uint64_t;

// Events on the game clock. Advancing runs every due event at its own instant, so the outcome
// does not depend on how time is cut into frames.
class Scheduler {
 public:
  TimerId At(int64_t dueMicros, Phase phase, std::function<void()> fn, std::optional<NodeRef> owner = std::nullopt);
  void Cancel(TimerId id);
  bool IsPending(TimerId id) const { return Find(id) != nullptr; }
  // Runs every event due at or before target; `now` follows each event's instant.
  void AdvanceTo(int64_t target, int64_t& now);
  size_t PendingCount() const { return pending_; }
  void Clear();

 private:
  struct Key {
    int64_t due;
    int phase;
    uint64_t seq;
    TimerId id;
    bool operator>(const Key& o) const {
      if (due != o.due) return due > o.due;
      if (phase != o.phase) return phase > o.phase;
      return seq > o.seq;
    }
  };
  // Entries live in slots that are used again, so that scheduling allocates nothing once the
  // slots are there. An id is the slot and how many times the slot has been taken, so an id of a
  // timer that has run or was cancelled never names a later one.
  struct Entry {
    std::function<void()> fn;
    std::optional<NodeRef> owner;
    uint32_t uses = 0;
    bool pending = false;
  };
  Entry* Find(TimerId id);
  const Entry* Find(TimerId id) const;
  void Release(TimerId id);

  std::priority_queue<Key, std::vector<Key>, std::greater<Key>> queue_;
  std::vector<Entry> entries_;
  std::vector<uint32_t> free_;
  size_t pending_ = 0;
  uint64_t nextSeq_ = 0;
};

}  // namespace rt
