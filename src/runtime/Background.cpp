/*
 * Runs each job on its own thread and hands its result function to whoever calls Deliver. A job
 * waits in `live` until Deliver takes it finished or Cancel moves it to `retiring`, where it stays
 * until its thread can be joined. The mutex guards both lists and the id counter; the job's
 * atomics carry the signals between it and its thread.
 */
#include "runtime/Background.h"

#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace rt {
namespace {

struct Job {
  std::atomic<bool> cancelled{false};
  std::atomic<bool> done{false};
  std::function<void()> result;  // written by the worker before `done`
  std::thread thread;
};

struct Jobs {
  std::mutex mutex;
  JobId next = 1;
  std::map<JobId, std::shared_ptr<Job>> live;
  std::vector<std::shared_ptr<Job>> retiring;  // cancelled, their threads not joined yet
};

// Destroying a std::thread that is still joinable ends the program, so CancelAll must run before
// exit while jobs remain.
Jobs& State() {
  static Jobs jobs;
  return jobs;
}

void JoinFinished(std::vector<std::shared_ptr<Job>>& list, bool wait) {
  for (auto it = list.begin(); it != list.end();) {
    if (wait || (*it)->done.load()) {
      if ((*it)->thread.joinable()) (*it)->thread.join();
      it = list.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

JobId Background::Start(Work work) {
  auto job = std::make_shared<Job>();
  Jobs& s = State();
  JobId id;
  {
    std::lock_guard lock(s.mutex);
    id = s.next++;
    s.live[id] = job;
  }
  // The thread holds a plain pointer, so a job must be joined before its last shared_ptr goes.
  Job* raw = job.get();
  job->thread = std::thread([raw, work = std::move(work)] {
    std::function<void()> result;
    // An exception leaving a thread would end the program; here the job just finishes with nothing
    // to run.
    try {
      result = work(raw->cancelled);
    } catch (...) {
      result = nullptr;
    }
    raw->result = std::move(result);
    // Stored last: a reader that sees `done` also sees the complete result.
    raw->done.store(true);
  });
  return id;
}

void Background::Cancel(JobId id) {
  Jobs& s = State();
  std::lock_guard lock(s.mutex);
  auto it = s.live.find(id);
  if (it == s.live.end()) return;
  it->second->cancelled.store(true);
  s.retiring.push_back(std::move(it->second));
  s.live.erase(it);
}

size_t Background::PendingCount() {
  Jobs& s = State();
  std::lock_guard lock(s.mutex);
  return s.live.size();
}

void Background::Deliver() {
  Jobs& s = State();
  std::vector<std::shared_ptr<Job>> finished;
  {
    // Finished jobs are moved out so that their results run unlocked; a result calling Start or
    // Cancel would otherwise block on this mutex.
    std::lock_guard lock(s.mutex);
    for (auto it = s.live.begin(); it != s.live.end();) {
      if (it->second->done.load()) {
        finished.push_back(std::move(it->second));
        it = s.live.erase(it);
      } else {
        ++it;
      }
    }
    JoinFinished(s.retiring, false);
  }
  // In the order they were started; a result may start or cancel jobs.
  for (auto& job : finished) {
    if (job->thread.joinable()) job->thread.join();
    if (job->result) job->result();
  }
}

void Background::CancelAll() {
  Jobs& s = State();
  std::vector<std::shared_ptr<Job>> all;
  {
    // Every flag is set before the first join, so the threads can wind down together.
    std::lock_guard lock(s.mutex);
    for (auto& [id, job] : s.live) {
      job->cancelled.store(true);
      all.push_back(std::move(job));
    }
    s.live.clear();
    for (auto& job : s.retiring) all.push_back(std::move(job));
    s.retiring.clear();
  }
  JoinFinished(all, true);
}

}  // namespace rt
