/*
 * Starts the game scene at chosen levels and looks at the top dialog to learn when the rating
 * prompt appears and what its buttons do. NewRun stands for a restart of the app: the engine is
 * new but storage stays, so progress and the rated flag carry over while the once-per-run mark
 * does not. Play moves the stored progress to a level before starting it, and Replay starts a
 * level with the progress left as it is.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BoardTestKit.h"
#include "board/GameSceneBuilder.h"
#include "config/ConfigMan.h"
#include "flow/GameMan.h"
#include "flow/LevelMan.h"
#include "helpers/FreshWorld.h"
#include "helpers/MemoryTables.h"
#include "helpers/RecordingBridge.h"
#include "platform/NativeBridge.h"
#include "player/PlayerMan.h"
#include "runtime/Engine.h"
#include "runtime/InputScript.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Storage.h"
#include "runtime/UIBuild.h"
#include "services/AudioPlayer.h"
#include "services/CorvaleRateComponent.h"
#include "services/DialogManager.h"
#include "services/RateManager.h"

using platform::BridgeArgs;

namespace {

class RateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.OpenStorage());
    NewRun();
  }
  void TearDown() override { world.Close(); }

  // A fresh run of the app on the same storage: the player record is read again. Levels 1 to 16
  // are small boards of one sheep.
  void NewRun() {
    // The engine comes first, since the rest is set up on it. InitData comes last and reads the
    // player record back from storage.
    world.NewEngine();
    rt::Localization::Load("en");
    UseMemoryTables(
        {{ConfigMan::LEVEL_CONFIG, OneSheepLevels(16, 8)}, {ConfigMan::WORM_DETAIL_CONFIGS, boardkit::kKinds}});
    RegisterGameScene();
    PlayerMan::Instance()->InitData();
  }
  // Plays `level` as the player's progress level in the game scene; the rating prompt when it came.
  CorvaleRateComponent* Play(int level) {
    PlayerMan::Instance()->SetLevel(level);
    return Replay(level);
  }
  // Plays `level` without moving the progress on.
  CorvaleRateComponent* Replay(int level, bool challenge = false) {
    LevelMan::Instance()->playingChallenge = challenge;
    GameMan::Instance()->currentLevel = level;
    rt::Engine::Get().LoadScene("GameScene");
    rt::Engine::Get().Advance(0.3);
    rt::Node* top = DialogManager::Instance()->TopDialog();
    // Null both when no dialog is open and when the top one is not the rating prompt.
    return top ? top->GetComponent<CorvaleRateComponent>() : nullptr;
  }

  FreshWorld world{"data"};
  BoundBridge<RecordingBridge> bridge;
};

TEST_F(RateTest, PromptComesOnLevelsThreeEightAndThirteenWhenFirstReached) {
  std::vector<int> prompted;
  for (int level = 1; level <= 16; ++level) {
    // A prompt is shown at most once per run, so without a restart level 3 would use it up and 8
    // and 13 would stay silent.
    NewRun();
    if (Play(level)) prompted.push_back(level);
    // 3, 8 and 13 leave remainder 3 when divided by 5.
    EXPECT_EQ(GameMan::Instance()->showedRate, level % 5 == 3) << level;
  }
  EXPECT_EQ(prompted, (std::vector<int>{3, 8, 13}));
}

TEST_F(RateTest, PromptComesOncePerRunAndNotForChallengesOrReplays) {
  // Sets progress to 8 without playing, so the challenge and level 3 are tried first and must not
  // use up the run's single prompt.
  PlayerMan::Instance()->SetLevel(8);
  EXPECT_EQ(Replay(8, /*challenge=*/true), nullptr);
  EXPECT_EQ(Replay(3), nullptr);  // an older level played again
  EXPECT_FALSE(GameMan::Instance()->showedRate);
  ASSERT_NE(Replay(8), nullptr);
  EXPECT_EQ(Replay(8), nullptr);  // level 8 again in the same run
  EXPECT_EQ(Play(13), nullptr);
  NewRun();
  // The Play(13) above stored 13 as the progress, so after the restart a plain Replay is enough.
  EXPECT_NE(Replay(13), nullptr);
}

TEST_F(RateTest, FiveStarsOpenTheStorePageAndEndThePromptForGood) {
  ASSERT_NE(Play(3), nullptr);
  AudioPlayer::Instance()->ClearPlayed();
  ASSERT_TRUE(rt::InputScript::Click("OnCloseClicked"));
  EXPECT_FALSE(DialogManager::Instance()->HasDialog());
  EXPECT_EQ(AudioPlayer::Instance()->CountPlayed("button"), 1);
  EXPECT_TRUE(bridge->Of("openApplicationMarket").empty());
  // Closing leaves the flag unset, which is why level 3 asks again in the next run.
  EXPECT_FALSE(PlayerMan::Instance()->player.rated);

  NewRun();
  ASSERT_NE(Replay(3), nullptr);
  AudioPlayer::Instance()->ClearPlayed();
  ASSERT_TRUE(rt::InputScript::Click("OnFiveStarClicked"));
  EXPECT_FALSE(DialogManager::Instance()->HasDialog());
  EXPECT_EQ(AudioPlayer::Instance()->CountPlayed("button"), 1);
  auto market = bridge->Of("openApplicationMarket");
  ASSERT_EQ(market.size(), 1u);
  EXPECT_EQ(market[0].args, (BridgeArgs{"com.orvane.corvale"}));

  // The rated flag is in the stored record: no later run asks again.
  for (int level : {3, 8}) {
    NewRun();
    EXPECT_TRUE(PlayerMan::Instance()->player.rated);
    EXPECT_EQ(Play(level), nullptr) << level;
  }
}

TEST_F(RateTest, InAppReviewGoesToTheNativeSide) {
  // Drops whatever the set-up sent to the bridge, so the count below covers this call alone.
  bridge->calls.clear();
  EXPECT_TRUE(RateManager::Instance()->LaunchAppReview());
  auto reviews = bridge->Of("launchAppReview");
  ASSERT_EQ(reviews.size(), 1u);
  EXPECT_TRUE(reviews[0].args.empty());
}

}  // namespace
