#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace rt {

using JobId = uint64_t;

// Work off the frame. Each job runs on a thread of its own; what it hands back runs on the main
// thread, from the frame loop, like an HTTP completion, and never inside the call that started it.
// The work must not touch nodes or components: it computes, and its result function applies.
class Background {
 public:
  // The work gets a flag that is set once the job is cancelled (it may stop early then) and
  // returns the function to run on the main thread (may be empty).
  using Work = std::function<std::function<void()>(const std::atomic<bool>& cancelled)>;

  static JobId Start(Work work);
  // The job's result never runs; its thread is told to stop and is joined later.
  static void Cancel(JobId id);
  // Jobs started and not yet delivered or cancelled.
  static size_t PendingCount();
  // Runs the results of the finished jobs (the engine calls it once a frame).
  static void Deliver();
  // Cancels every job and waits for their threads (the engine's shutdown).
  static void CancelAll();
};

}  // namespace rt
