/*
 * Runs callbacks in due order on a clock the caller owns. At stores the callback in a reusable
 * slot and queues a key carrying its id; AdvanceTo pops keys and looks each id up again. Cancel
 * frees the slot but leaves its key queued, to be skipped when popped.
 */
#include "runtime/Scheduler.h"

namespace rt {
namespace {
// Slot 0 on its first use gives 0x100000001; the + 1 leaves id 0 free to mean no timer.
TimerId MakeId(uint32_t slot, uint32_t uses) { return (static_cast<TimerId>(uses) << 32) | (slot + 1); }
uint32_t SlotOf(TimerId id) { return static_cast<uint32_t>(id & 0xffffffffu) - 1; }
uint32_t UsesOf(TimerId id) { return static_cast<uint32_t>(id >> 32); }
}  // namespace

TimerId Scheduler::At(int64_t dueMicros, Phase phase, std::function<void()> fn, std::optional<NodeRef> owner) {
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<uint32_t>(entries_.size());
    entries_.emplace_back();
  }
  Entry& e = entries_[slot];
  e.fn = std::move(fn);
  e.owner = std::move(owner);
  e.pending = true;
  ++e.uses;
  ++pending_;
  TimerId id = MakeId(slot, e.uses);
  queue_.push(Key{dueMicros, static_cast<int>(phase), nextSeq_++, id});
  return id;
}

const Scheduler::Entry* Scheduler::Find(TimerId id) const {
  uint32_t slot = SlotOf(id);
  if (id == 0 || slot >= entries_.size()) return nullptr;
  const Entry& e = entries_[slot];
  return e.pending && e.uses == UsesOf(id) ? &e : nullptr;
}

Scheduler::Entry* Scheduler::Find(TimerId id) {
  return const_cast<Entry*>(static_cast<const Scheduler*>(this)->Find(id));
}

void Scheduler::Release(TimerId id) {
  Entry& e = entries_[SlotOf(id)];
  e.fn = nullptr;
  e.owner.reset();
  e.pending = false;
  --pending_;
  free_.push_back(SlotOf(id));
}

void Scheduler::Cancel(TimerId id) {
  if (Find(id)) Release(id);
}

void Scheduler::AdvanceTo(int64_t target, int64_t& now) {
  // The top is read afresh each turn, so work that a callback schedules at or before target still
  // runs in this call.
  while (!queue_.empty() && queue_.top().due <= target) {
    Key key = queue_.top();
    queue_.pop();
    Entry* entry = Find(key.id);
    if (!entry) continue;
    // Moved out and released before the call, since fn may schedule work that reuses this slot or
    // reallocates entries_.
    std::function<void()> fn = std::move(entry->fn);
    std::optional<NodeRef> owner = std::move(entry->owner);
    Release(key.id);
    if (owner && !owner->Get()) continue;  // its node is gone
    // An event due in the past runs without turning the clock back.
    if (key.due > now) now = key.due;
    fn();
  }
  if (target > now) now = target;
}

void Scheduler::Clear() {
  // The slots stay with their counts, so ids handed out before stay unknown.
  for (uint32_t slot = 0; slot < entries_.size(); ++slot)
    if (entries_[slot].pending) Release(MakeId(slot, entries_[slot].uses));
  queue_ = {};
}

}  // namespace rt
