/*
 * Keeps a list of notifications in fire order, mirrors it in key/value storage and hands the due
 * ones to a spawned notifier process. Get() hooks DeliverDue() into the current engine's frame
 * loop. Reading or changing the schedule starts with Sync(), so the work is done on the list that
 * belongs to the open storage file, and changes are written back at once with Save(). Show()
 * records each started child's pid so that ReapNotifiers() can collect it on a later frame.
 */
#include "platform/DesktopNotifications.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "runtime/Engine.h"
#include "runtime/Json.h"
#include "runtime/Log.h"
#include "runtime/Storage.h"

extern char** environ;

namespace platform {
namespace {

using Json = nlohmann::json;

const char* Urgency(NotificationImportance importance) {
  switch (importance) {
    case NotificationImportance::Low: return "--urgency=low";
    case NotificationImportance::High: return "--urgency=critical";
    default: return "--urgency=normal";
  }
}

// The id breaks ties, so equal fire times still have one fixed order. Load() sorts and Schedule()
// searches with this same rule; the two must not drift apart.
bool Earlier(const ScheduledNotification& a, const ScheduledNotification& b) {
  return a.fireTimeMillis != b.fireTimeMillis ? a.fireTimeMillis < b.fireTimeMillis : a.id < b.id;
}

}  // namespace

DesktopNotifications& DesktopNotifications::Get() {
  // Never deleted, so the `this` captured by the frame hook stays valid.
  static DesktopNotifications* service = new DesktopNotifications();
  service->AttachToFrameLoop();
  return *service;
}

void DesktopNotifications::AttachToFrameLoop() {
  // After this method returns, the hook's lambda holds the strong reference to the token, so the
  // weak one expires when the engine drops its hooks. Until then repeated Get() calls add no
  // second hook.
  if (!hookToken_.expired()) return;
  // A fresh engine: a new run of the app, which starts in the foreground.
  background_ = false;
  // Makes the next Sync() read storage again even if the file path has not changed.
  loaded_ = false;
  auto token = std::make_shared<int>(0);
  hookToken_ = token;
  rt::Engine::Get().frameHooks.push_back([this, token] { DeliverDue(); });
}

int64_t DesktopNotifications::Now() const { return clock_ ? clock_() : rt::Engine::Get().WallMillis(); }

void DesktopNotifications::RegisterChannel(const NotificationChannel& channel) { channels_[channel.id] = channel; }

const NotificationChannel* DesktopNotifications::FindChannel(const std::string& id) const {
  auto it = channels_.find(id);
  return it == channels_.end() ? nullptr : &it->second;
}

void DesktopNotifications::Sync() {
  rt::Storage::EnsureOpen();
  const std::string& file = rt::Storage::FilePath().native();
  if (loaded_ && file == loadedFrom_) return;
  loadedFrom_ = file;
  loaded_ = true;
  Load();
}

void DesktopNotifications::Load() {
  schedule_.clear();
  std::string text = rt::Storage::GetString(kScheduleKey);
  if (text.empty()) return;
  std::optional<Json> list = rt::ParseJson(text, std::string("notifications: ") + kScheduleKey);
  if (!list) return;
  if (!list->is_array()) {
    rt::LogWarn(std::string("notifications: ") + kScheduleKey + " is not a list; the schedule starts empty");
    return;
  }
  for (const Json& item : *list) {
    if (!item.is_object()) continue;
    ScheduledNotification n;
    n.id = rt::JsonValue(item, "id", 0);
    n.channelId = rt::JsonValue(item, "channel", "");
    n.title = rt::JsonValue(item, "title", "");
    n.text = rt::JsonValue(item, "text", "");
    n.number = rt::JsonValue(item, "number", 0);
    n.fireTimeMillis = rt::JsonValue(item, "fireTime", int64_t{0});
    schedule_.push_back(std::move(n));
  }
  // The stored list may be in any order, while DeliverDue() looks only at the front and Schedule()
  // does a binary search.
  std::sort(schedule_.begin(), schedule_.end(), Earlier);
}

void DesktopNotifications::Save() {
  if (schedule_.empty()) {
    rt::Storage::DeleteKey(kScheduleKey);
    return;
  }
  Json list = Json::array();
  for (const ScheduledNotification& n : schedule_)
    list.push_back({{"id", n.id},
                    {"channel", n.channelId},
                    {"title", n.title},
                    {"text", n.text},
                    {"number", n.number},
                    {"fireTime", n.fireTimeMillis}});
  // With the replace handler, invalid UTF-8 in a title or text becomes a replacement character;
  // the default handler would throw.
  rt::Storage::SetString(kScheduleKey, list.dump(-1, ' ', false, Json::error_handler_t::replace));
}

bool DesktopNotifications::Schedule(const ScheduledNotification& notification) {
  if (!FindChannel(notification.channelId)) {
    rt::LogWarn("notifications: no channel " + notification.channelId + "; " + std::to_string(notification.id) +
                " not scheduled");
    return false;
  }
  Sync();
  // The old entry goes first because its fire time may differ. With (id 1, 100) and (id 2, 200)
  // stored, rescheduling id 1 for 300 leaves id 2 in front and puts id 1 after it.
  std::erase_if(schedule_, [&](const ScheduledNotification& n) { return n.id == notification.id; });
  schedule_.insert(std::upper_bound(schedule_.begin(), schedule_.end(), notification, Earlier), notification);
  Save();
  return true;
}

void DesktopNotifications::Cancel(int id) {
  Sync();
  // erase_if returns the number removed, so an unknown id causes no write.
  if (std::erase_if(schedule_, [&](const ScheduledNotification& n) { return n.id == id; })) Save();
}

void DesktopNotifications::CancelAll() {
  Sync();
  schedule_.clear();
  Save();
}

std::vector<ScheduledNotification> DesktopNotifications::Pending() {
  Sync();
  return schedule_;
}

void DesktopNotifications::DeliverDue() {
  // Runs before the early returns below, so finished children are collected even when storage is
  // closed or nothing is due.
  ReapNotifiers();
  // The frame loop never opens storage by itself.
  if (!rt::Storage::IsOpen()) return;
  Sync();
  int64_t now = Now();
  if (schedule_.empty() || schedule_.front().fireTimeMillis > now) return;
  // The list is sorted, so the due entries are a prefix. With fire times 500, 1000 and 1500 and
  // now at 1000, the first two are taken: a time equal to now counts as due.
  auto due = std::find_if(schedule_.begin(), schedule_.end(),
                          [now](const ScheduledNotification& n) { return n.fireTimeMillis > now; });
  std::vector<ScheduledNotification> batch(schedule_.begin(), due);
  schedule_.erase(schedule_.begin(), due);
  // Saved before anything is shown, so a crash during delivery cannot bring the same batch back at
  // the next start.
  Save();
  for (const ScheduledNotification& n : batch) {
    if (!background_) {
      rt::LogInfo("notifications: " + std::to_string(n.id) + " fell due in the foreground; not shown");
      continue;
    }
    if (Show(n)) shown_.push_back(n);
  }
}

void DesktopNotifications::SetNotifier(const std::string& program) {
  notifier_ = program.empty() ? kDefaultNotifier : program;
}

bool DesktopNotifications::Show(const ScheduledNotification& notification) {
  const NotificationChannel* channel = FindChannel(notification.channelId);
  // argv needs writable char pointers, so the strings are copied into locals that live until the
  // spawn call returns.
  std::string program = notifier_;
  std::string urgency = Urgency(channel ? channel->importance : NotificationImportance::Default);
  // Ends option parsing, so a title such as "-5 lives" is taken as text.
  std::string endOfOptions = "--";
  std::string title = notification.title;
  std::string text = notification.text;
  char* argv[] = {program.data(), urgency.data(), endOfOptions.data(), title.data(), text.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  // posix_spawnp returns the error number itself and does not report it through errno.
  if (rc != 0) {
    rt::LogWarn("notifications: " + program + " is not available (" + std::strerror(rc) + "); " +
                std::to_string(notification.id) + " not shown");
    return false;
  }
  children_.push_back(pid);
  rt::LogInfo("notifications: " + std::to_string(notification.id) + " shown");
  return true;
}

void DesktopNotifications::ReapNotifiers() {
  // WNOHANG keeps the frame from waiting: a child still running gives 0 and stays listed. ECHILD
  // means there is no such child left to wait for, so its pid is dropped as well.
  std::erase_if(children_, [](pid_t pid) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    return done == pid || (done < 0 && errno == ECHILD);
  });
}

}  // namespace platform
