// The game's analytics through the native bridge's desktop backend (analytics.jsonl), the
// desktop analytics SDK's own events, and AppsMan's launch accounting.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "helpers/FreshWorld.h"
#include "platform/DesktopAnalyticsSdk.h"
#include "platform/DesktopBridge.h"
#include "platform/NativeBridge.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Storage.h"
#include "services/AdsManager.h"
#include "services/AnalyseManager.h"
#include "services/AppConstant.h"
#include "services/AppsMan.h"

namespace {

using Json = nlohmann::json;
using platform::DesktopAnalyticsSdk;

// Puts a desktop bridge behind the native calls and reads back the file it writes in the data
// folder. The backend and the analytics SDK are reached through static functions, so both are
// reset around each test.
class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.Open());
    platform::NativeBridge::SetBackend(platform::NativeBridge::kHubKitClass,
                                       std::make_shared<platform::DesktopBridge>(world.dir / "machine-id"));
    DesktopAnalyticsSdk::Reset();
  }
  void TearDown() override {
    DesktopAnalyticsSdk::Reset();
    world.Close();
    // The backend is registered globally. Taking it out keeps the next test from writing through
    // this one's bridge.
    platform::NativeBridge::SetBackend(platform::NativeBridge::kHubKitClass, nullptr);
  }

  // Lines of analytics.jsonl without their time stamp, and whether each had one.
  std::vector<Json> Lines() {
    std::vector<Json> out;
    for (const std::string& line : FileLines(world.data / "analytics.jsonl")) {
      // With exceptions off, a broken line becomes a value that is not an object. The check below
      // then fails and prints the line, and reading goes on.
      Json j = Json::parse(line, nullptr, false);
      EXPECT_TRUE(j.is_object() && j.contains("t") && j["t"].is_number_integer()) << line;
      // The time differs from run to run, so it is checked for being an integer and then removed,
      // which lets whole lines be compared.
      if (j.is_object()) j.erase("t");
      out.push_back(j);
    }
    return out;
  }
  std::vector<Json> LinesOf(const std::string& method) {
    std::vector<Json> out;
    for (Json& j : Lines())
      if (j.value("method", "") == method) out.push_back(j);
    return out;
  }
  bool Logged(const std::string& text) { return AnyLineHas(world.logFile(), text); }

  FreshWorld world{"data"};
};

TEST_F(AnalyticsTest, EventsAndUserPropertiesReachTheNativeSide) {
  struct Case {
    const char* name;
    std::function<void(AnalyseManager&)> call;
    Json line;  // what analytics.jsonl gets
    const char* log;
  };
  const Case cases[] = {
      {"event with a parameter",
       [](AnalyseManager& a) {
         a.TrackEvent("LevelWin", {{"id", "7"}});
       },
       {{"method", "trackEvent"}, {"event", "LevelWin"}, {"params", {{"id", "7"}}}},
       R"(trackEvent:LevelWin,param:{"id":"7"})"},
      {"no parameters are {}",
       [](AnalyseManager& a) { a.TrackEvent("CrossShowed", false); },
       {{"method", "trackEvent"}, {"event", "CrossShowed"}, {"params", Json::object()}},
       "trackEvent:CrossShowed,param:{}"},
      {"several parameters, texts that need escaping",
       [](AnalyseManager& a) {
         // The parameters are given as reason, then place, but the log has them sorted by key. The
         // two bytes are the UTF-8 form of é, which the log writes as it is, while quotes and line
         // breaks are escaped.
         a.TrackEvent("ShareFailed", {{"reason", "said \"no\"\nthen left"}, {"place", "h\xC3\xA9"}}, true);
       },
       {{"method", "trackEvent"},
        {"event", "ShareFailed"},
        {"params", {{"reason", "said \"no\"\nthen left"}, {"place", "h\xC3\xA9"}}}},
       R"(trackEvent:ShareFailed,param:{"place":"hé","reason":"said \"no\"\nthen left"})"},
      {"user property",
       [](AnalyseManager& a) { a.SetTrackValue("Scene", "GameScene"); },
       {{"method", "setTrackValue"}, {"event", "Scene"}, {"params", "GameScene"}},
       nullptr},
      {"login",
       [](AnalyseManager& a) { a.TrackLoginEvent(); },
       {{"method", "trackLogin"}, {"event", ""}, {"params", Json::object()}},
       nullptr},
  };
  size_t expectedLines = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.call(*AnalyseManager::Instance());
    auto lines = Lines();
    // The file is not emptied between cases, so the count grows by one each time. A call that
    // wrote nothing or wrote twice would fail here.
    ASSERT_EQ(lines.size(), ++expectedLines);
    EXPECT_EQ(lines.back(), c.line);
    if (c.log) {
      EXPECT_TRUE(Logged(c.log)) << c.log;
    }
  }
  // The events of the run, for the game's own checks.
  std::vector<std::string> names;
  // The user property and the login wrote lines too but are missing from this list: only
  // TrackEvent adds to it.
  for (const auto& e : AnalyseManager::Instance()->tracked) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"LevelWin", "CrossShowed", "ShareFailed"}));
}

TEST_F(AnalyticsTest, TheSdkWritesItsOwnEventsBesideTheBridge) {
  DesktopAnalyticsSdk::Initialize("1.2.3");
  DesktopAnalyticsSdk::Initialize("9.9.9");  // a second start changes nothing
  DesktopAnalyticsSdk::AddDesignEvent("RewardedSkip:succeeded");
  DesktopAnalyticsSdk::AddAdEvent("show", "interstitial", "Desktop House", "dec0de0000015001");
  // An impression uses the network name as its event and keeps the revenue as a number, where the
  // game's own parameters are texts.
  DesktopAnalyticsSdk::AddImpression("Desktop House", "dec0de0000015001", 0.25);
  AnalyseManager::Instance()->TrackEvent("LevelLost", {{"id", "3"}});
  EXPECT_EQ(DesktopAnalyticsSdk::BuildVersion(), "1.2.3");
  const std::vector<Json> expected = {
      {{"method", "sdk.initialize"}, {"event", ""}, {"params", {{"build", "1.2.3"}}}},
      {{"method", "sdk.design"}, {"event", "RewardedSkip:succeeded"}, {"params", Json::object()}},
      {{"method", "sdk.ad"},
       {"event", "show"},
       {"params", {{"adType", "interstitial"}, {"network", "Desktop House"}, {"adUnit", "dec0de0000015001"}}}},
      {{"method", "sdk.impression"},
       {"event", "Desktop House"},
       {"params", {{"adUnit", "dec0de0000015001"}, {"revenue", 0.25}}}},
      {{"method", "trackEvent"}, {"event", "LevelLost"}, {"params", {{"id", "3"}}}},
  };
  // Comparing the whole file also proves the order, that both writers share it, and that the
  // second Initialize added no line.
  EXPECT_EQ(Lines(), expected);
}

// AppsMan.

TEST_F(AnalyticsTest, AppsManInitStartsAdsAndTracksTheLoginOnce) {
  AppsMan* apps = AppsMan::Instance();
  apps->Init();
  apps->Init();
  EXPECT_TRUE(apps->inited);
  EXPECT_EQ(LinesOf("trackLogin").size(), 1u);
  EXPECT_TRUE(Logged("RequestServerCfg"));
  // A set folds equal intervals together, so a single 30000 means that the places all have the
  // default. An empty map would fail as well.
  std::set<int32_t> intervals;
  for (const auto& [place, info] : AdsManager::Instance()->adPlaceMap) intervals.insert(info.interval);
  EXPECT_EQ(intervals, (std::set<int32_t>{30000}));
}

TEST_F(AnalyticsTest, AppsManCountsLaunchesAndReportsThemWhenTheAppLeaves) {
  AppsMan* apps = AppsMan::Instance();
  AdsManager* ads = AdsManager::Instance();
  // A value that no later step uses, so the 30000 found after SelectApp must have been written by
  // it.
  ads->adPlaceMap[AdsPlace::Pass] = {99000, 0};
  // These are static and may still hold names from an earlier test, which would let the checks
  // below pass without SelectApp doing anything.
  AppConstant::GamePrefix = AppConstant::ScenePrefix = AppConstant::CurrentGameName = "";
  bool musicPlaying = true;
  int stops = 0;
  apps->music.isPlaying = [&] { return musicPlaying; };
  // Stopping also clears the flag, so the second launch finds the music off and must leave the
  // count at 1.
  apps->music.stop = [&] {
    ++stops;
    musicPlaying = false;
  };

  apps->SelectApp(AppName::Corvale);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(AppConstant::GamePrefix, "Corvale/");
  EXPECT_EQ(AppConstant::ScenePrefix, "Corvale_");
  EXPECT_EQ(AppConstant::CurrentGameName, "Corvale");
  EXPECT_EQ(apps->GetCurrentAppPrefix(), "Corvale");
  EXPECT_EQ(ads->currentGameName, "Corvale");
  EXPECT_EQ(ads->adPlaceMap[AdsPlace::Pass].interval, 30000);
  EXPECT_EQ(apps->GetPlayedCount(AppName::Corvale), 1);
  auto entered = LinesOf("trackEvent");
  ASSERT_EQ(entered.size(), 1u);
  EXPECT_EQ(entered[0]["event"], "Common_EnterGame");
  EXPECT_EQ(entered[0]["params"], (Json{{"name", "Corvale"}}));

  // An interval of the app's own wins over the default; music that is off is left alone.
  apps->adsIntervalMap["Corvale"] = 45;
  apps->SelectApp(AppName::Corvale);
  EXPECT_EQ(stops, 1);
  // The app's interval is given in seconds and stored in milliseconds: 45 becomes 45000.
  EXPECT_EQ(ads->adPlaceMap[AdsPlace::Pass].interval, 45000);
  EXPECT_EQ(apps->GetPlayedCount(AppName::Corvale), 2);

  struct Flush {
    int launchesBefore;
    const char* reported;  // null: nothing is sent
  };
  // The first row reports the two launches made above. That empties the counter, so the second row
  // has nothing to send, and one more launch gives "1" in the third.
  const Flush flushes[] = {{0, "2"}, {0, nullptr}, {1, "1"}};
  for (const Flush& f : flushes) {
    for (int i = 0; i < f.launchesBefore; ++i) apps->SelectApp(AppName::Corvale);
    // Taken after the launches, because each of them tracks an event of its own and would blur the
    // count.
    const size_t before = LinesOf("trackEvent").size();
    apps->FlushTrackLog();
    auto lines = LinesOf("trackEvent");
    if (!f.reported) {
      EXPECT_EQ(lines.size(), before);
      continue;
    }
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_EQ(lines.back()["event"], "Common_PlayCount");
    EXPECT_EQ(lines.back()["params"], (Json{{"count", f.reported}}));
    EXPECT_EQ(apps->currentPlayCount, 0);
  }
  EXPECT_FALSE(apps->crossOpened);
}

}  // namespace
