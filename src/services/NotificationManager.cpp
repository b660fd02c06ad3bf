/*
 * Turns a table of day offsets into local notifications and hands them to the desktop notification
 * service. SingletonInit supplies the clock and RegisterNotification the channel;
 * ScheduleReminders then posts one notification per offset through ScheduleNotification.
 * UnscheduleNotification cancels them again and clears the background flag.
 */
#include "services/NotificationManager.h"

#include "platform/DesktopNotifications.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "services/Utils.h"

void NotificationManager::SingletonInit() {
  platform::DesktopNotifications::Get().SetClock([] { return Utils::GetCurrentTime(); });
}

void NotificationManager::RegisterNotification() {
  platform::DesktopNotifications::Get().RegisterChannel(
      {kChannelId, kChannelName, kChannelDescription, platform::NotificationImportance::Default});
}

void NotificationManager::ScheduleNotification(int seconds, const std::string& text, const std::string& title,
                                               int number) {
  platform::ScheduledNotification n;
  n.id = kIdBase + number;
  n.channelId = kChannelId;
  n.title = title;
  n.text = text;
  n.number = number;
  // Widened before multiplying: 30 days are 2592000 s, and 2592000000 ms does not fit a 32-bit
  // int.
  n.fireTimeMillis = Utils::GetCurrentTime() + static_cast<int64_t>(seconds) * 1000;
  platform::DesktopNotifications::Get().Schedule(n);
}

void NotificationManager::UnscheduleNotification() {
  auto& service = platform::DesktopNotifications::Get();
  service.SetInBackground(false);
  service.CancelAll();
}

void NotificationManager::ScheduleReminders() {
  platform::DesktopNotifications::Get().SetInBackground(true);
  std::string title = rt::Localization::Get("app_name");
  for (int i = 0; i < static_cast<int>(kDayOffsets.size()); ++i)
    ScheduleNotification(ReminderSeconds(i), rt::Localization::Get(ReminderKey(i)), title, i + 1);
  rt::LogInfo("notifications: " + std::to_string(kDayOffsets.size()) + " reminders scheduled");
}

// Reminder 0 gives 0.3 * 86400 = 25920 s; at() throws std::out_of_range for an i outside the
// table.
int NotificationManager::ReminderSeconds(int i) {
  float seconds = kDayOffsets.at(i) * 86400.0f;
  return static_cast<int>(seconds);
}

// The remainder wraps the texts: i = 5 gives "noti_tips6", i = 6 "noti_tips1" again.
std::string NotificationManager::ReminderKey(int i) { return "noti_tips" + std::to_string(i % kTipCount + 1); }
