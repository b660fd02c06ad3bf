#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "helpers/FreshWorld.h"
#include "platform/DesktopNotifications.h"
#include "runtime/Engine.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Storage.h"
#include "services/NotificationManager.h"
#include "services/Utils.h"

namespace fs = std::filesystem;
using platform::DesktopNotifications;
using platform::ScheduledNotification;

namespace {

class NotificationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.OpenStorage());
    NewRun();
    setenv("CORVALE_ARGS_OUT", argsOut().c_str(), 1);
    service().SetNotifier(CORVALE_PRINT_ARGS_BIN);
  }
  void TearDown() override {
    service().SetNotifier("");
    unsetenv("CORVALE_ARGS_OUT");
    world.Close();
  }

  // A new process: the start-up registers the channel and cancels what is left.
  void NewRun(bool startUp = true) {
    rt::Engine::Create(rt::EngineOptions{});
    rt::Localization::Load("en");
    nm().RegisterNotification();
    if (startUp) nm().UnscheduleNotification();
  }
  NotificationManager& nm() { return *NotificationManager::Instance(); }
  DesktopNotifications& service() { return DesktopNotifications::Get(); }
  std::string argsOut() const { return (dir / "notified.txt").string(); }

  // Game time `seconds` after the start of this run, with the frame loop's checks done there.
  void RunUntil(double seconds) {
    rt::Engine& e = rt::Engine::Get();
    e.Step(rt::SecondsToMicros(seconds) - e.NowMicros());
    e.Step(0);
  }
  std::vector<int> PendingIds() {
    std::vector<int> ids;
    for (const ScheduledNotification& n : service().Pending()) ids.push_back(n.id);
    return ids;
  }
  // The notifier's arguments, one a line; "" when it did not run within 5 s.
  std::string NotifierArgs() { return TakeFile(argsOut()); }

  FreshWorld world{"data"};
  TempDir& dir = world.dir;
};

TEST_F(NotificationTest, FourteenRemindersAtTheirDayOffsetsWithTheTipsTakingTurns) {
  struct Expected {
    int id;
    int64_t seconds;
    const char* key;
  };
  const std::vector<Expected> expected = {
      {1001, 25920, "noti_tips1"},      {1002, 86400, "noti_tips2"},      {1003, 2 * 86400, "noti_tips3"},
      {1004, 3 * 86400, "noti_tips4"},  {1005, 4 * 86400, "noti_tips5"},  {1006, 5 * 86400, "noti_tips6"},
      {1007, 6 * 86400, "noti_tips1"},  {1008, 7 * 86400, "noti_tips2"},  {1009, 8 * 86400, "noti_tips3"},
      {1010, 9 * 86400, "noti_tips4"},  {1011, 10 * 86400, "noti_tips5"}, {1012, 15 * 86400, "noti_tips6"},
      {1013, 20 * 86400, "noti_tips1"}, {1014, 30 * 86400, "noti_tips2"},
  };
  RunUntil(100);
  int64_t pausedAt = Utils::GetCurrentTime();
  nm().ScheduleReminders();

  std::vector<ScheduledNotification> pending = service().Pending();
  ASSERT_EQ(pending.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].id);
    const ScheduledNotification& n = pending[i];
    EXPECT_EQ(n.id, expected[i].id);
    EXPECT_EQ(n.number, expected[i].id - 1000);
    EXPECT_EQ(n.fireTimeMillis, pausedAt + expected[i].seconds * 1000);
    EXPECT_EQ(n.channelId, "channel_id");
    EXPECT_EQ(n.title, "Corvale");
    EXPECT_EQ(n.text, rt::Localization::Get(expected[i].key));
    EXPECT_NE(n.text, expected[i].key);  // a real text, not the bare key
  }

  // Going to the background again without coming back replaces the same ids.
  RunUntil(160);
  nm().ScheduleReminders();
  pending = service().Pending();
  ASSERT_EQ(pending.size(), 14u);
  EXPECT_EQ(pending.front().id, 1001);
  EXPECT_EQ(pending.front().fireTimeMillis, pausedAt + 60'000 + 25920'000);
  EXPECT_EQ(pending.back().id, 1014);

  // The schedule lives in storage, so it outlives the process like the phone's alarms.
  auto stored = nlohmann::json::parse(rt::Storage::GetString(DesktopNotifications::kScheduleKey));
  EXPECT_EQ(stored.size(), 14u);
  rt::Engine::Shutdown();
  NewRun(false);
  EXPECT_EQ(PendingIds().size(), 14u);
  // ... until the next start-up cancels it.
  nm().UnscheduleNotification();
  EXPECT_TRUE(PendingIds().empty());
  EXPECT_FALSE(rt::Storage::HasKey(DesktopNotifications::kScheduleKey));
}

TEST_F(NotificationTest, DueRemindersShowOnlyWhileInTheBackgroundAndResumeCancelsTheRest) {
  size_t shownBefore = service().shown().size();
  nm().ScheduleReminders();
  RunUntil(25919);
  EXPECT_EQ(service().shown().size(), shownBefore);
  RunUntil(25920);
  ASSERT_EQ(service().shown().size(), shownBefore + 1);
  EXPECT_EQ(service().shown().back().id, 1001);
  // Title and text reach the notifier as arguments of their own, after the end of its options.
  EXPECT_EQ(NotifierArgs(), "--urgency=normal\n--\nCorvale\n" + rt::Localization::Get("noti_tips1") + "\n");
  EXPECT_EQ(PendingIds().size(), 13u);
  RunUntil(86400 + 10);
  ASSERT_EQ(service().shown().size(), shownBefore + 2);
  EXPECT_EQ(service().shown().back().id, 1002);
  NotifierArgs();

  // Back in the foreground: nothing is left to come.
  nm().UnscheduleNotification();
  EXPECT_TRUE(PendingIds().empty());
  RunUntil(31 * 86400);
  EXPECT_EQ(service().shown().size(), shownBefore + 2);

  // One that falls due while the player is in the game is dropped, not shown later.
  nm().ScheduleNotification(60, "Back to the meadow!", "Corvale", 7);
  EXPECT_EQ(PendingIds(), (std::vector<int>{1007}));
  RunUntil(31 * 86400 + 61);
  EXPECT_TRUE(PendingIds().empty());
  nm().ScheduleReminders();
  nm().UnscheduleNotification();
  EXPECT_EQ(service().shown().size(), shownBefore + 2);
}

TEST_F(NotificationTest, MissingNotifierOrChannelIsALogLine) {
  service().SetNotifier((dir / "no-such-notifier").string());
  size_t shownBefore = service().shown().size();
  nm().ScheduleReminders();
  RunUntil(25920);
  EXPECT_EQ(service().shown().size(), shownBefore);
  EXPECT_EQ(PendingIds().size(), 13u);  // it fell due all the same
  std::string log = ReadFile(dir / "corvale.log");
  EXPECT_NE(log.find("is not available"), std::string::npos);
  EXPECT_NE(log.find("1001 not shown"), std::string::npos);

  ScheduledNotification stray;
  stray.id = 77;
  stray.channelId = "promotions";
  stray.fireTimeMillis = service().Now() + 1000;
  EXPECT_FALSE(service().Schedule(stray));
  EXPECT_EQ(PendingIds().size(), 13u);
  EXPECT_NE(ReadFile(dir / "corvale.log").find("no channel promotions"), std::string::npos);
}

}  // namespace
