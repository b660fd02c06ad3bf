#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class NotificationImportance { Low, Default, High };

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  NotificationImportance importance = NotificationImportance::Default;
};

struct ScheduledNotification {
  int id = 0;
  std::string channelId;
  std::string title;
  std::string text;
  int number = 0;
  int64_t fireTimeMillis = 0;  // on the service's clock
};

// Local notifications as this machine can have them. The schedule is kept in key/value storage
// (kScheduleKey), so it outlives the process like the phone's alarms do. A notification that falls
// due while the app is in the background is shown with the desktop notifier ("notify-send", started
// without a shell, title and text as their own arguments); one that falls due in the foreground is
// dropped, as the player is looking at the app. Either way it leaves the schedule. Main thread only.
class DesktopNotifications {
 public:
  static constexpr const char* kScheduleKey = "desktop_notifications";
  static constexpr const char* kDefaultNotifier = "notify-send";

  // The one service; attaches it to the current engine's frame loop. A new engine is a new run
  // of the app: it starts in the foreground with the schedule as storage holds it.
  static DesktopNotifications& Get();

  // Channels live for the process, as registration is repeated at every start.
  void RegisterChannel(const NotificationChannel& channel);
  const NotificationChannel* FindChannel(const std::string& id) const;

  // Adds the notification, replacing one with the same id. False (logged) when its channel is
  // not registered: the phone drops those too.
  bool Schedule(const ScheduledNotification& notification);
  void Cancel(int id);
  void CancelAll();
  // Scheduled and not yet due or dropped, by fire time, then id.
  std::vector<ScheduledNotification> Pending();

  void SetInBackground(bool background) { background_ = background; }

  // The clock fire times are read on, in milliseconds; unset, the engine's wall clock.
  void SetClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }
  int64_t Now() const;

  // Shows or drops everything due by Now(); the frame loop calls it every frame.
  void DeliverDue();

  // The program that shows a notification; "" goes back to kDefaultNotifier.
  void SetNotifier(const std::string& program);
  // Notifications handed to the notifier in this process, oldest first.
  const std::vector<ScheduledNotification>& shown() const { return shown_; }

 private:
  DesktopNotifications() = default;
  void AttachToFrameLoop();
  // Reloads when storage is another file than the one the schedule came from.
  void Sync();
  void Load();
  void Save();
  bool Show(const ScheduledNotification& notification);
  void ReapNotifiers();

  std::map<std::string, NotificationChannel> channels_;
  std::vector<ScheduledNotification> schedule_;
  std::string loadedFrom_;
  bool loaded_ = false;
  bool background_ = false;
  std::function<int64_t()> clock_;
  std::string notifier_ = kDefaultNotifier;
  std::vector<ScheduledNotification> shown_;
  std::vector<pid_t> children_;
  std::weak_ptr<int> hookToken_;
};

}  // namespace platform
