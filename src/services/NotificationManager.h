#pragma once
#include <array>
#include <string>

#include "runtime/PersistentSingleton.h"

// Local reminder notifications: scheduled when the app goes to the background, cancelled at
// start-up and whenever it comes back.
class NotificationManager : public PersistentSingleton<NotificationManager> {
 public:
  static constexpr const char* kChannelId = "channel_id";
  static constexpr const char* kChannelName = "Default Channel";
  static constexpr const char* kChannelDescription = "Generic notifications";
  // Reminder i (0 based) gets the id kIdBase + i + 1.
  static constexpr int kIdBase = 1000;
  // When the reminders come, in days after going to the background.
  static constexpr std::array<float, 14> kDayOffsets = {0.3f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 30};
  // The texts "noti_tips1" to "noti_tips6" take turns.
  static constexpr int kTipCount = 6;

  // Fire times are read on the game clock (Utils::GetCurrentTime).
  void SingletonInit() override;

  // Registers the channel the reminders are posted to; once at start-up.
  void RegisterNotification();
  // One notification with the id kIdBase + number, `seconds` from now on the channel kChannelId;
  // it replaces an earlier one with that id.
  void ScheduleNotification(int seconds, const std::string& text, const std::string& title, int number);
  // Cancels every scheduled notification. Called at start-up and when the app returns to the
  // foreground, so it also marks the app as in the foreground.
  void UnscheduleNotification();
  // The app went to the background: the 14 reminders, ids 1001 to 1014.
  void ScheduleReminders();

  // Seconds from now of reminder i: its day offset times 86400, in 32-bit float, cut to an integer.
  static int ReminderSeconds(int i);
  // "noti_tips" followed by (i mod 6) + 1.
  static std::string ReminderKey(int i);
};
