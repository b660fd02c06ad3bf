// Start-up on the real runtime, headless: the services in their order, the watcher's pause and
// resume, the quality levels, and the resource-loading scene's bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/GamePrepare.h"
#include "app/LoadingScene.h"
#include "board/WormGameScene.h"
#include "flow/GameMan.h"
#include "flow/LogicMan.h"
#include "helpers/AppWorld.h"
#include "platform/DesktopNotifications.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Storage.h"
#include "runtime/UIGraphic.h"
#include "services/AnalyseManager.h"
#include "services/Constant.h"
#include "services/NetworkCheckComponent.h"
#include "services/TTEventDispatcher.h"

namespace {

// Gives each test a world of its own, opened before the body and closed after it. The tests
// compare the log, the active scene and the singletons, so a step that no longer writes its
// startup line counts as missing even if it ran.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(world.Open()); }
  void TearDown() override { world.Close(); }

  rt::Engine& engine() { return rt::Engine::Get(); }
  // The start-up steps logged so far, in order.
  std::vector<std::string> Steps() {
    // Reads the whole log again on each call, keeps the lines that begin with the mark and cuts
    // the mark off: "[info] startup: quality" becomes "quality". The result is cumulative, and it
    // also spans a world restart, because the log keeps the lines of the earlier run.
    std::vector<std::string> out;
    const std::string mark = "[info] startup: ";
    for (const std::string& line : FileLines(world.logFile()))
      if (line.rfind(mark, 0) == 0) out.push_back(line.substr(mark.size()));
    return out;
  }
  void Boot() { world.Boot(); }

  AppWorld world;
};

// Compared for exact equality, so an added, dropped or moved step fails both tests that use the
// list. A change to the start-up order has to be made here too.
const std::vector<std::string> kServices = {
    // The watcher's wake-up.
    "NativeCallBack.Create",
    "AppsMan.Init",
    "NotificationManager.UnscheduleNotification",
    // The controller's start.
    "Utils.GetVersion",
    "Localization English",
    "quality",
    "AppsMan.SelectApp",
    "LogicMan.StartGame",
    "GameMan.RegisterRemoteConfig",
    "NotificationManager.RegisterNotification",
    "CrossPromoManager.Prepare",
};

TEST_F(StartupTest, ServicesComeUpInOrderAndThePresentationEndsOnTheHomeScreen) {
  engine().LoadScene(LoadingScene::kSceneName);
  // Stops 0.1 s short of the end of the presentation, to show that the whole list is done while
  // the loading scene is still active.
  engine().Advance(LoadingScene::kPresentationSeconds - 0.1);
  EXPECT_EQ(engine().activeScene(), LoadingScene::kSceneName);
  EXPECT_EQ(Steps(), kServices);

  // Carries the clock 0.2 s past the end, which is where the home screen adds its own step after
  // the services.
  engine().Advance(0.3);
  EXPECT_EQ(engine().activeScene(), "StartScene");
  std::vector<std::string> expected = kServices;
  expected.push_back("StartScene");
  EXPECT_EQ(Steps(), expected);

  EXPECT_TRUE(LogicMan::Instance()->started);
  EXPECT_NE(engine().Find("NativeCallBack"), nullptr);
  ASSERT_NE(GamePrepare::Current(), nullptr);
  EXPECT_TRUE(GamePrepare::Current()->node()->surviveSceneLoad());
  const auto& tracked = AnalyseManager::Instance()->tracked;
  EXPECT_TRUE(std::any_of(tracked.begin(), tracked.end(), [](auto& t) { return t.name == "Common_EnterGame"; }));

  // A second copy of the start-up scene neither wakes the services again nor stays.
  GamePrepare* first = GamePrepare::Current();
  // The watcher survives scene loads, so this load meets one that is already there. The run goes
  // past the presentation again, to give the second copy time to do its work and go.
  engine().LoadScene(LoadingScene::kSceneName);
  engine().Advance(LoadingScene::kPresentationSeconds + 0.5);
  EXPECT_EQ(GamePrepare::Current(), first);
  std::vector<GamePrepare*> watchers;
  // Walks all nodes and skips those already marked destroyed, so only live watchers count. Exactly
  // one may be left, and it has to be the first one.
  engine().VisitAll([&](rt::Node& n) {
    if (auto* w = n.GetComponent<GamePrepare>(); w && !n.destroyed()) watchers.push_back(w);
  });
  EXPECT_EQ(watchers, std::vector<GamePrepare*>{first});
  std::vector<std::string> steps = Steps();
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "NativeCallBack.Create"), 1);

  // A new run, on a new engine, wakes them again.
  ASSERT_TRUE(world.Restart());
  // Registration is repeated for the new engine before a scene is loaded on it. The watcher is
  // then expected straight after the load, with no time advanced.
  GameApp::Register();
  engine().LoadScene(LoadingScene::kSceneName);
  ASSERT_NE(GamePrepare::Current(), nullptr);
  steps = Steps();
  // One line from each run: the log still holds the first, so the second wake-up makes two.
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "NativeCallBack.Create"), 2);
}

TEST_F(StartupTest, ANamedSceneSkipsThePresentationButNotTheServices) {
  ASSERT_TRUE(GameApp::Start({"GameScene", 3}));
  engine().Advance(0.2);
  EXPECT_EQ(engine().activeScene(), "GameScene");
  // Equal to the bare list, without "StartScene", because the home screen is never opened on this
  // path.
  EXPECT_EQ(Steps(), kServices);
  ASSERT_NE(WormGameScene::Instance, nullptr);
  EXPECT_EQ(WormGameScene::Instance->config.id, 3);
  ASSERT_NE(GamePrepare::Current(), nullptr);

  // A scene name that is not known makes the start fail with false.
  EXPECT_FALSE(GameApp::Start({"NoSuchScene", 0}));
}

TEST_F(StartupTest, PauseTwiceSchedulesOnceAndResumeCancelsBeforeGameShow) {
  Boot();
  auto& notifications = platform::DesktopNotifications::Get();
  int hides = 0, shows = 0;
  // Starts at a value the test does not expect, so the 0 checked later can only have been written
  // by the show listener.
  size_t pendingAtShow = 99;
  auto* bus = TTEventDispatcher::Instance();
  bus->AddEventListener(Constant::GameHide, TTListenerSelector(this, "hide", [&](const std::any&) { ++hides; }));
  // Takes the number of pending notifications inside the event. Checking it after the resume would
  // not show whether the cancelling came before the event or after it.
  bus->AddEventListener(Constant::GameShow, TTListenerSelector(this, "show", [&](const std::any&) {
                          ++shows;
                          pendingAtShow = notifications.Pending().size();
                        }));
  auto pause = [&](bool paused) { engine().onApplicationPause(paused); };

  pause(false);  // a resume with no pause before it
  EXPECT_EQ(shows, 0);

  pause(true);  // focus lost
  auto first = notifications.Pending();
  ASSERT_EQ(first.size(), 14u);
  EXPECT_EQ(hides, 1);
  // Moves the clock, so a second scheduling would give later fire times and be caught by the
  // comparison below.
  engine().Advance(10);
  pause(true);  // and minimised: nothing is scheduled again, from a later now
  auto second = notifications.Pending();
  ASSERT_EQ(second.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(second[i].fireTimeMillis, first[i].fireTimeMillis);
  EXPECT_EQ(hides, 1);
  const auto& tracked = AnalyseManager::Instance()->tracked;
  // The play count is tracked once for the trip to the background, not once for each pause call.
  EXPECT_EQ(std::count_if(tracked.begin(), tracked.end(), [](auto& t) { return t.name == "Common_PlayCount"; }), 1);

  pause(false);
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(pendingAtShow, 0u);
  // A second resume in a row is ignored, as the second pause was.
  pause(false);
  EXPECT_EQ(shows, 1);

  pause(true);  // a new trip to the background schedules again
  EXPECT_EQ(hides, 2);
  EXPECT_EQ(notifications.Pending().size(), 14u);
}

// The cases sit on both sides of each step: 2048 MB still gives level 0 and 2049 gives 3, 3096
// still gives 3 and 3097 gives 5. A reported size of 0 falls to the lowest level.
TEST(StartupQuality, LevelsByMemory) {
  struct Case {
    int64_t mb;
    int level;
  };
  for (Case c :
       {Case{0, 0}, Case{1024, 0}, Case{2048, 0}, Case{2049, 3}, Case{3096, 3}, Case{3097, 5}, Case{16384, 5}}) {
    EXPECT_EQ(LoadingScene::QualityLevelForMemory(c.mb), c.level) << c.mb << " MB";
  }
}

TEST_F(StartupTest, ResourceLoadingBarNeverMovesBackwards) {
  Boot();
  engine().LoadScene(LoadingResourcesScene::kSceneName);
  auto* loading = engine().FindObjectOfType<LoadingResourcesScene>();
  ASSERT_NE(loading, nullptr);
  ASSERT_NE(loading->progress, nullptr);

  // What the load reports, and what the bar shows for it.
  struct Step {
    float reported, shown;
  };
  loading->progress->fillAmount = 0;
  // The bar keeps the highest value reported so far: after 0.5, a report of 0.3 leaves it at 0.5,
  // and after 0.9, a report of 0 leaves it at 0.9.
  for (Step s : {Step{0.2f, 0.2f}, Step{0.5f, 0.5f}, Step{0.3f, 0.5f}, Step{0.9f, 0.9f}, Step{0, 0.9f}, Step{1, 1}}) {
    loading->ShowProgress(s.reported);
    EXPECT_FLOAT_EQ(loading->progress->fillAmount, s.shown) << "reported " << s.reported;
  }

  // The real load: starts after 0.1 s at 0 and climbs frame by frame into the game scene.
  engine().LoadScene("StartScene");
  engine().LoadScene(LoadingResourcesScene::kSceneName);
  // Looked up again, because the earlier pointer belongs to the copy of the scene that was left.
  loading = engine().FindObjectOfType<LoadingResourcesScene>();
  std::vector<float> fills;
  // At most 60 frames of 16,667 microseconds, about one second, so a load that never ends fails
  // the test and does not hang it.
  for (int frame = 0; frame < 60 && engine().activeScene() == LoadingResourcesScene::kSceneName; ++frame) {
    engine().Step(16667);
    // The scene is checked again after the step, since that step may have switched scenes, and the
    // bar may be read only while its own scene is active.
    if (engine().activeScene() == LoadingResourcesScene::kSceneName) fills.push_back(loading->progress->fillAmount);
  }
  engine().Advance(0.2);
  EXPECT_EQ(engine().activeScene(), "GameScene");
  // With fewer samples the sorted check below would prove little. The first sample is 0 because
  // the load has not begun in the first frame.
  ASSERT_GE(fills.size(), 3u);
  EXPECT_FLOAT_EQ(fills.front(), 0);
  EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end()));
  EXPECT_GT(fills.back(), 0);
}

}  // namespace
