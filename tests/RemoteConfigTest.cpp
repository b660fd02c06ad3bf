// Remote configuration from the desktop analytics SDK (remote_config.json in the data folder):
// readiness, values as text, update notifications, and the A/B groups the game takes from it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "flow/GameMan.h"
#include "helpers/FreshWorld.h"
#include "platform/DesktopAnalyticsSdk.h"
#include "player/PlayerMan.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Storage.h"
#include "services/AdsManager.h"
#include "services/RemoteConfigManager.h"

namespace {

using platform::DesktopAnalyticsSdk;

// Runs the desktop SDK against a real remote_config.json in a fresh data folder and follows its
// values into the managers that use them. A test writes the file first, since Initialize and
// RefreshRemoteConfigs are the calls that read it; RegisterRemoteConfig then hands the groups to
// PlayerMan and the ad places. The SDK keeps state outside the fixture, so it is reset on both
// sides of a test. Later changes take a second path, through a subscription made by Init and a
// frame of the engine.
class RemoteConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.Open());
    DesktopAnalyticsSdk::Reset();
    PlayerMan::Instance()->InitData();
  }
  void TearDown() override {
    DesktopAnalyticsSdk::Reset();
    world.Close();
  }

  // Removing the old file first makes nullopt mean that no file exists. The temporary stream
  // closes at the end of its statement, so the text is on disk before the SDK reads it.
  void WriteConfig(const std::optional<std::string>& text) {
    const auto file = rt::Paths::DataDir() / "remote_config.json";
    std::filesystem::remove(file);
    if (text) std::ofstream(file, std::ios::binary) << *text;
  }
  bool Logged(const std::string& text) { return AnyLineHas(world.logFile(), text); }
  // Equal intervals fall together in the set, so a result of one number means that every ad place
  // has it.
  std::set<int32_t> Intervals() {
    std::set<int32_t> out;
    for (const auto& [place, info] : AdsManager::Instance()->adPlaceMap) out.insert(info.interval);
    return out;
  }
  RemoteConfigManager& rc() { return *RemoteConfigManager::Instance(); }
  PlayerMan& pm() { return *PlayerMan::Instance(); }

  FreshWorld world{"data"};
};

TEST_F(RemoteConfigTest, ReadyOnlyWhenTheFileExistsAndParsesAsAnObject) {
  struct Case {
    const char* name;
    std::optional<std::string> file;
    bool ready;
    std::map<std::string, std::string> values;  // key -> GetRemoteConfig
  };
  // Readiness follows the shape of the file, not its content: {} is ready though it has no values.
  // Values that are not text come back as JSON text, so null gives "null", while a missing key
  // gives an empty string.
  const Case cases[] = {
      {"no file", std::nullopt, false, {{"ads", ""}}},
      {"broken JSON", R"({"ads": "b")", false, {{"ads", ""}}},
      {"not an object", R"(["ads", "b"])", false, {{"ads", ""}}},
      {"a bare text", R"("b")", false, {}},
      {"empty object", "{}", true, {{"ads", ""}}},
      {"values of every kind",
       R"({"ads": "b", "ink": "k", "n": 3, "on": true, "o": {"x": 1}, "none": null})",
       true,
       {{"ads", "b"}, {"ink", "k"}, {"n", "3"}, {"on", "true"}, {"o", R"({"x":1})"}, {"none", "null"}, {"other", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesktopAnalyticsSdk::Reset();
    WriteConfig(c.file);
    EXPECT_FALSE(rc().IsRemoteConfigReady()) << "nothing is ready before the SDK starts";
    DesktopAnalyticsSdk::Initialize("0.1.0");
    EXPECT_EQ(rc().IsRemoteConfigReady(), c.ready);
    for (const auto& [key, value] : c.values) EXPECT_EQ(rc().GetRemoteConfig(key), value) << key;
  }
  // The log is searched once after the loop; the last case is the one that reads b for ads.
  EXPECT_TRUE(Logged("remote config key:ads,value:b"));
}

TEST_F(RemoteConfigTest, GroupsFromTheFileReachTheGameAtStartUp) {
  // One known place at 30000 keeps the set of intervals from being empty and shows the move to
  // 50000 for group c.
  AdsManager::Instance()->adPlaceMap[AdsPlace::Pass] = {30000, 0};
  pm().SetGroup(ABTestType::Ink, "x");
  WriteConfig(R"({"ads": "c", "ink": "x", "level": "b"})");
  DesktopAnalyticsSdk::Initialize("0.1.0");
  GameMan::Instance()->RegisterRemoteConfig();
  EXPECT_EQ(pm().GetRealGroup(ABTestType::AdsInterval), "c");
  EXPECT_EQ(pm().GetRealGroup(ABTestType::Ink), "x");
  EXPECT_EQ(pm().GetRealGroup(ABTestType::Level), "") << "only the ads and ink groups come from remote";
  EXPECT_EQ(Intervals(), (std::set<int32_t>{50000}));
}

TEST_F(RemoteConfigTest, LaterUpdatesReachTheGameFromTheFrameLoopOnlyAfterInit) {
  AdsManager::Instance()->adPlaceMap[AdsPlace::Pass] = {30000, 0};
  DesktopAnalyticsSdk::Initialize("0.1.0");
  GameMan::Instance()->RegisterRemoteConfig();
  int received = 0;
  // GameMan's handler, counted.
  auto handler = rc().remoteReceivedCB;
  // Calling an empty handler from the wrapper below would throw, so the test stops here if
  // registering installed none.
  ASSERT_TRUE(handler);
  rc().SetRemoteConfigReceivedCallback([&received, handler] {
    ++received;
    handler();
  });
  auto frame = [] { rt::Engine::Get().Step(16667); };

  // As at start-up, without Init: the SDK's notification does not reach the game.
  WriteConfig(R"({"ads": "b"})");
  DesktopAnalyticsSdk::RefreshRemoteConfigs();
  frame();
  EXPECT_EQ(received, 0);
  EXPECT_EQ(pm().GetRealGroup(ABTestType::AdsInterval), "");

  rc().Init();
  // A second subscription would make the first step below count 2 instead of 1.
  rc().Init();  // one subscription
  struct Step {
    const char* name;
    std::optional<std::string> file;
    int received;  // total after the next frame
    const char* adsGroup;
  };
  // Totals run on from step to step. Repeated values and a broken file add nothing, while {"ads":
  // ""} differs from the values before it and so counts, though the group stays c. The first step
  // uses c because b was already read before Init.
  const Step steps[] = {
      {"new values", R"({"ads": "c"})", 1, "c"},
      {"the same values again", R"({"ads": "c"})", 1, "c"},
      {"an empty value keeps the group", R"({"ads": ""})", 2, "c"},
      {"a file that no longer parses", "{", 2, "c"},
      {"values once more", R"({"ads": "b", "ink": "k"})", 3, "b"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    WriteConfig(s.file);
    const int before = received;
    DesktopAnalyticsSdk::RefreshRemoteConfigs();
    EXPECT_EQ(received, before) << "never inside the call that read the file";
    frame();
    EXPECT_EQ(received, s.received);
    EXPECT_EQ(pm().GetRealGroup(ABTestType::AdsInterval), s.adsGroup);
  }
  EXPECT_EQ(pm().GetRealGroup(ABTestType::Ink), "k");
  // The last step put the ads in group b, which moves the interval from 30000 to 40000.
  EXPECT_EQ(Intervals(), (std::set<int32_t>{40000}));
}

}  // namespace
