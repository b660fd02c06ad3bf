#include "runtime/Scheduler.h"

namespace rt {

TimerId Scheduler::At(int64_t dueMicros, Phase phase, std::function<void()> fn,
                      std::optional<NodeRef> owner) {
  TimerId id = nextId_++;
  entries_.emplace(id, Entry{std::move(fn), std::move(owner)});
  queue_.push(Key{dueMicros, static_cast<int>(phase), nextSeq_++, id});
  return id;
}

void Scheduler::Cancel(TimerId id) { entries_.erase(id); }

std::optional<int64_t> Scheduler::NextDue() const {
  // Cancelled entries may still sit in the queue; they only make this answer early.
  if (queue_.empty()) return std::nullopt;
  return queue_.top().due;
}

void Scheduler::AdvanceTo(int64_t target, int64_t& now) {
  while (!queue_.empty() && queue_.top().due <= target) {
    Key key = queue_.top();
    queue_.pop();
    auto it = entries_.find(key.id);
    if (it == entries_.end()) continue;
    Entry entry = std::move(it->second);
    entries_.erase(it);
    if (entry.owner && !entry.owner->Get()) continue;  // its node is gone
    if (key.due > now) now = key.due;
    entry.fn();
  }
  if (target > now) now = target;
}

void Scheduler::Clear() {
  entries_.clear();
  queue_ = {};
}

}  // namespace rt
