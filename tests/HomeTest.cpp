// The home screen on the real runtime, headless, after the real start-up: where each button
// leads, Play following the player's progress, the one-time no-network notice, the music.
#include <gtest/gtest.h>

#include <string>

#include "app/GameApp.h"
#include "app/LoadingScene.h"
#include "board/WormGameScene.h"
#include "flow/GameMan.h"
#include "helpers/FreshWorld.h"
#include "player/CorvaleSkinComponent.h"
#include "player/PlayerMan.h"
#include "runtime/Engine.h"
#include "runtime/InputScript.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Storage.h"
#include "services/AudioPlayer.h"
#include "services/Constant.h"
#include "services/CorvaleSettingComponent.h"
#include "services/DialogManager.h"
#include "services/HomeButton.h"
#include "services/NativeAdsComponent.h"
#include "services/NetworkCheckComponent.h"
#include "services/TTEventDispatcher.h"

namespace {

// Each test starts from a freshly opened world with the game registered, but with no scene loaded:
// Boot is a separate step, so a test can set `online` before the home screen appears.
class HomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.Open());
    // The lambda reads `online` at the moment it is called, so a test may change the flag after
    // SetUp. It also captures the fixture, which is why TearDown clears this static function: left
    // in place, it would point at a fixture that no longer exists.
    NetworkCheckComponent::isReachable = [this] { return online; };
    GameApp::Register();
  }
  void TearDown() override {
    world.Close();
    NetworkCheckComponent::isReachable = nullptr;
  }

  rt::Engine& engine() { return rt::Engine::Get(); }
  // Runs the loading screen for its full presentation time plus half a second, so the change to
  // StartScene falls inside the advance. The assert pins the state the tests rely on before their
  // first click.
  void Boot() {
    engine().LoadScene(LoadingScene::kSceneName);
    engine().Advance(LoadingScene::kPresentationSeconds + 0.5);
    ASSERT_EQ(engine().activeScene(), "StartScene");
  }
  // Presses a button as a player would and lets the frame run.
  void Click(const std::string& name) {
    ASSERT_TRUE(rt::InputScript::Click(name)) << name;
    engine().Advance(0.3);
  }
  // Gives null both when no dialog is open and when the top one lacks a T. A non-null result
  // therefore proves that the right dialog is open and that it is the topmost.
  template <typename T>
  T* TopDialogOf() {
    rt::Node* top = DialogManager::Instance()->TopDialog();
    return top ? top->GetComponent<T>() : nullptr;
  }

  FreshWorld world;
  TempDir& dir = world.dir;
  bool online = true;
};

TEST_F(HomeTest, PlayOpensLevelOneForANewPlayerAndTheCurrentLevelLater) {
  Boot();
  Click("PlayClicked");
  ASSERT_EQ(engine().activeScene(), "GameScene");
  ASSERT_NE(WormGameScene::Instance, nullptr);
  EXPECT_EQ(WormGameScene::Instance->config.id, 1);

  // Each round goes home from the running level and presses Play again. With progress 2 and
  // `currentLevel` 9, Play must open 2: a Play that repeated the last level would open 9 and fail
  // both checks.
  for (int progress : {2, 5}) {
    SCOPED_TRACE(progress);
    PlayerMan::Instance()->SetLevel(progress);
    GameMan::Instance()->currentLevel = 9;  // whatever was played last
    Click("OnHomeClicked");
    ASSERT_EQ(engine().activeScene(), "StartScene");
    Click("PlayClicked");
    ASSERT_EQ(engine().activeScene(), "GameScene");
    EXPECT_EQ(GameMan::Instance()->currentLevel, progress);
    EXPECT_EQ(WormGameScene::Instance->config.id, progress);
  }
}

TEST_F(HomeTest, ButtonsLeadToTheirScreensAndDialogs) {
  Boot();
  AudioPlayer* audio = AudioPlayer::Instance();

  struct Case {
    const char* button;
    const char* scene;
    const char* back;  // the way home from there
  };
  // Each row is a round trip. The sound count is compared with the one taken just before the
  // click, since the player keeps a running total from earlier clicks.
  for (Case c : {Case{"LevelClicked", "LevelScene", "OnBackClicked"},
                 Case{"ChallengeClicked", "EditorLevelScene", "BackClicked"}}) {
    SCOPED_TRACE(c.button);
    int sounds = audio->CountPlayed("button");
    Click(c.button);
    EXPECT_EQ(engine().activeScene(), c.scene);
    EXPECT_EQ(audio->CountPlayed("button"), sounds + 1);
    // Counted afresh, so the way back has to add its own sound and is not covered by the one from
    // the way in.
    sounds = audio->CountPlayed("button");
    Click(c.back);
    EXPECT_EQ(engine().activeScene(), "StartScene");
    EXPECT_EQ(audio->CountPlayed("button"), sounds + 1);
  }

  Click("SkinClicked");
  CorvaleSkinComponent* skins = TopDialogOf<CorvaleSkinComponent>();
  ASSERT_NE(skins, nullptr);
  EXPECT_EQ(skins->currentType, ItemType::SKIN);
  // Clears the skin dialog, so the dialog found on top next can only come from the settings
  // button.
  DialogManager::Instance()->CloseAll();

  Click("SettingClicked");
  EXPECT_NE(TopDialogOf<CorvaleSettingComponent>(), nullptr);

  // Leaving home takes its dialogs along.
  engine().LoadScene("LevelScene");
  engine().Advance(0.1);
  EXPECT_FALSE(DialogManager::Instance()->HasDialog());
}

TEST_F(HomeTest, TheNativeAdSlotFollowsTheDialogsOverTheScreen) {
  Boot();
  auto* slot = engine().FindObjectOfType<NativeAdsComponent>();
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->offsetY, -520);
  // The second dialog opens over the first without closing it, so the slot counts 2. The count has
  // to fall once per closed dialog to get back to 0 after CloseAll.
  Click("SettingClicked");
  Click("SkinClicked");
  EXPECT_EQ(slot->popedCount, 2);
  DialogManager::Instance()->CloseAll();
  engine().Advance(0.5);
  EXPECT_EQ(slot->popedCount, 0);

  // Gone with its screen, it hears no more dialogs.
  TTEventDispatcher* events = TTEventDispatcher::Instance();
  // Shows that the listener is registered while the screen lives. Without this, the false results
  // below would also pass for a slot that had never listened. After the click, `slot` serves only
  // as a key for the lookup and the test reads nothing through it.
  EXPECT_TRUE(events->HasEventListener(Constant::DialogPoped, slot, &NativeAdsComponent::OnDialogPoped));
  Click("LevelClicked");
  EXPECT_FALSE(events->HasEventListener(Constant::DialogPoped, slot, &NativeAdsComponent::OnDialogPoped));
  EXPECT_FALSE(events->HasEventListener(Constant::DialogClosed, slot, &NativeAdsComponent::OnDialogClosed));
}

TEST_F(HomeTest, TheSharedHomeButtonOpensTheLevelList) {
  Boot();
  int sounds = AudioPlayer::Instance()->CountPlayed("button");
  // The handler is called directly on a component added to a bare node, so this covers the shared
  // button apart from any screen's layout. Note the target: the level list, not StartScene.
  engine().CreateNode("HomeButton")->AddComponent<HomeButton>()->OnHomeClicked();
  engine().Advance(0.1);
  EXPECT_EQ(engine().activeScene(), "LevelScene");
  EXPECT_EQ(AudioPlayer::Instance()->CountPlayed("button"), sounds + 1);
}

TEST_F(HomeTest, OfflineNoticeShowsOnTheFirstVisitOnly) {
  // Must come before Boot, because the notice is already expected when Boot returns.
  online = false;
  Boot();
  EXPECT_NE(TopDialogOf<NetworkCheckComponent>(), nullptr);
  // With the notice closed, a dialog found after the round trip could only have been opened by the
  // second visit, which is still offline.
  DialogManager::Instance()->CloseAll();
  Click("LevelClicked");
  Click("OnBackClicked");
  ASSERT_EQ(engine().activeScene(), "StartScene");
  EXPECT_FALSE(DialogManager::Instance()->HasDialog());
}

TEST_F(HomeTest, MusicStartsOnceAndPlaysOnAcrossVisits) {
  Boot();
  AudioPlayer* audio = AudioPlayer::Instance();
  EXPECT_TRUE(audio->IsMusicPlaying());
  // One entry before and one after the round trip: `IsMusicPlaying` alone would also hold if each
  // visit started another track over the first.
  ASSERT_EQ(audio->musics.size(), 1u);
  Click("LevelClicked");
  Click("OnBackClicked");
  EXPECT_TRUE(audio->IsMusicPlaying());
  EXPECT_EQ(audio->musics.size(), 1u);
}

}  // namespace
