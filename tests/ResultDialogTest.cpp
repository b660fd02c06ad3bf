// The success and fail dialogs on the real runtime, with the desktop ad network serving the
// videos: what each button pays, when the game goes on, trial skins, free skin offers, the banner.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "StoreTestKit.h"
#include "flow/CorvaleFailComponent.h"
#include "flow/CorvaleSuccessComponent.h"
#include "flow/GameMan.h"
#include "player/CorvaleFreeSkinComponent.h"
#include "player/CorvalePurchaseSkinComponent.h"
#include "player/DiamondsComponent.h"
#include "player/GetItemComponent.h"
#include "player/LuckySpinComponent.h"
#include "runtime/UIGraphic.h"
#include "services/Constant.h"
#include "services/RateManager.h"

namespace {
using namespace storekit;

// Opens the success and fail dialogs over the store test world, presses their buttons by name and
// advances the clock to fixed moments. A press may start a reward video, a spin, a flight of
// diamonds or a further offer, and the dialog's continuation runs after these have settled. The
// tests read the result from the balance, the dialog stack, the active scene, the banner and the
// counter that the continuation raises. Tables of cases call Restart for a new world before each
// row, then StartAds where videos are needed.
class ResultDialog : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    rt::Engine& e = rt::Engine::Get();
    // Home and skip load these scenes by name, so both are registered here with a bare canvas in
    // place of their real content.
    for (const char* scene : {"GameScene", "StartScene"}) e.RegisterScene(scene, [] { rt::ui::MakeCanvas("Canvas"); });
  }

  // Presses without stepping a frame, so times can be read from the press on.
  static void Press(const std::string& button) { ASSERT_TRUE(rt::InputScript::Click(button)) << button; }
  static void Step(double seconds) { rt::Engine::Get().Advance(seconds, 10000); }
  static bool Banner() { return Network().IsBannerVisible(); }
  // Looks through the whole stack, not just its top, so a dialog covered by an offer still counts
  // as open.
  static bool Open(rt::Component* dlg) {
    for (rt::Node* n : DialogManager::Instance()->dialogStack())
      if (n == dlg->node()) return true;
    return false;
  }
  static std::string Scene() { return rt::Engine::Get().activeScene(); }

  // With reward true this is a first win that shows +5; with false it is a replay that pays
  // nothing for going on. The continuation does no more than count, so a test can tell a missing
  // call from a double one.
  CorvaleSuccessComponent* Win(int level, bool reward) {
    auto* dlg = CorvaleSuccessComponent::CreateAndPop(level, reward, [this] { ++continued; });
    Frame();
    return dlg;
  }
  // A rewarded video watched to its end, then the spin: returns the value the spin stops on.
  int WatchToTheSpin(const std::string& button) {
    Press(button);
    EXPECT_TRUE(Network().IsFullscreenAdShowing());
    // Long enough for the video to end and the spin to come up.
    Step(5.6);
    auto* spin = Top<LuckySpinComponent>();
    EXPECT_NE(spin, nullptr);
    // Read now because the spin closes by itself during the next step. A failed EXPECT does not
    // leave the function, so a missing spin has to give 0 here rather than be dereferenced.
    int value = spin ? spin->multiNum : 0;
    Step(3.8);
    EXPECT_EQ(Top<LuckySpinComponent>(), nullptr);
    return value;
  }
  // Leaves the video after one second, well short of its end, and gives the dialog another second
  // to settle.
  static void CloseVideoEarly(const std::string& button) {
    Press(button);
    Step(1);
    Press("btnAdClose");
    Step(1);
  }

  // Restart does not touch this counter, so tests that go through several worlds set it back to 0
  // themselves where they check it again.
  int continued = 0;
};

TEST_F(ResultDialog, AFirstWinShowsFiveAndNextPaysThemWhenTheFirstDiamondArrives) {
  StartAds();
  CorvaleSuccessComponent* dlg = Win(1, true);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->node()->name, "SuccessView");
  EXPECT_TRUE(dlg->ndReward->activeInHierarchy());
  EXPECT_FALSE(dlg->ndReplay->activeInHierarchy());
  EXPECT_EQ(dlg->lblReward->text, "+5");
  EXPECT_EQ(dlg->lblLevel->text, "Level 1");
  EXPECT_EQ(dlg->lblWatchAdsDiamondsText->text, "Claim X5~X20");
  EXPECT_TRUE(Banner());

  // Compared at the end to show that going on with the base reward asks for no video.
  const int requestsBefore = StoreMan::Instance()->rewardVideoRequests;
  const int64_t pressed = Now();
  Press("OnNextClicked");
  // While the diamonds fly every button is ignored.
  for (const char* again : {"OnNextClicked", "WatchAdsClaimClicked", "OnCloseClicked", "HomeClicked"}) Press(again);
  // Five presses and one sound: the four ignored ones do not even click.
  EXPECT_EQ(Played("button"), 1);
  Step(0.05);
  // Counts the diamonds in flight by their active nodes under the dialog.
  int flying = 0;
  for (auto& child : dlg->node()->children())
    if (child->name == "ResultDiamond" && child->activeSelf()) ++flying;
  EXPECT_EQ(flying, 2);  // coins 0 and 1 have left

  Step(0.34);
  // 0.39 s after the press, just before the first arrival.
  EXPECT_EQ(Diamonds(), 0);
  Step(0.02);  // 0.4 s: the first diamond arrives
  // The whole reward is booked with the first diamond; the ones that land later add nothing, as
  // the same check at the end shows.
  EXPECT_EQ(Diamonds(), 5);
  EXPECT_EQ(Played("add_diamonds"), 1);
  auto* counter = dlg->node()->GetComponentInChildren<DiamondsComponent>();
  ASSERT_NE(counter, nullptr);

  // The last diamond lands at 0.76 s; the game goes on 0.5 s later.
  while (Now() - pressed < rt::SecondsToMicros(1.25)) Step(0.01);
  EXPECT_EQ(counter->lblDiamond->text, "5");
  // The wait ends at about 1.25 s, just short of 0.76 + 0.5 = 1.26 s. The next 0.02 s crosses that
  // moment, so the pair of checks pins the delay from both sides.
  EXPECT_EQ(continued, 0);
  EXPECT_TRUE(Banner());
  Step(0.02);
  EXPECT_EQ(continued, 1);
  EXPECT_FALSE(DialogManager::Instance()->HasDialog());
  EXPECT_FALSE(Banner());
  EXPECT_EQ(Diamonds(), 5);
  EXPECT_EQ(StoreMan::Instance()->rewardVideoRequests, requestsBefore);
}

TEST_F(ResultDialog, TheMultiplierVideoPaysMultiTimesFiveLessFiveOnlyWhenWatchedToTheEnd) {
  // Watched to the end: the label shows the whole product, the flight pays it less the base.
  StartAds();
  CorvaleSuccessComponent* dlg = Win(2, true);
  // The value is the multiplier, not an amount. A spin of 8 makes the label read 40 and the
  // balance end at 35.
  const int multi = WatchToTheSpin("WatchAdsClaimClicked");
  EXPECT_EQ(StoreMan::Instance()->lastRewardName, "success_multi");
  EXPECT_GE(multi, 5);
  EXPECT_LE(multi, 20);
  EXPECT_EQ(dlg->lblReward->text, std::to_string(multi * 5));
  Press("OnNextClicked");  // ignored: the claim is on
  // Covers the flight and the pause after it, so the dialog has closed and the continuation has
  // run once.
  Step(2);
  EXPECT_EQ(Diamonds(), multi * 5 - 5);
  EXPECT_EQ(continued, 1);
  EXPECT_FALSE(DialogManager::Instance()->HasDialog());

  // Closed early: nothing is paid and the dialog is as it was; next still pays the base.
  Restart();
  StartAds();
  continued = 0;
  dlg = Win(2, true);
  CloseVideoEarly("WatchAdsClaimClicked");
  EXPECT_EQ(Top<LuckySpinComponent>(), nullptr);
  // The flag has to be cleared here, or the press on next below would be ignored like the one
  // during a claim.
  EXPECT_FALSE(dlg->isClaiming);
  EXPECT_TRUE(Open(dlg));
  EXPECT_EQ(dlg->lblReward->text, "+5");
  EXPECT_EQ(Diamonds(), 0);
  Press("OnNextClicked");
  Step(1.3);
  EXPECT_EQ(Diamonds(), 5);
  EXPECT_EQ(continued, 1);
}

TEST_F(ResultDialog, TheDiamondVideoPaysANewAmountEachTimeAndLeavesTheDialogOpen) {
  struct Row {
    const char* name;
    // A function rather than a dialog, because Restart ends the old world before each row and the
    // dialog must be made in the new one.
    std::function<rt::Component*()> open;
    const char* rewardName;
  };
  int restarts = 0;
  const Row rows[] = {
      {"replayed level", [this] { return Win(3, false); }, "success_diamonds"},
      {"lost level", [&] { return CorvaleFailComponent::CreateAndPop(3, [&] { ++restarts; }); }, "fail"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    StartAds();
    const int requestsBefore = StoreMan::Instance()->rewardVideoRequests;
    rt::Component* dlg = row.open();
    Frame();
    // The two dialogs are different types, so the caption is found by its node name, which they
    // share.
    auto* caption = dlg->node()->FindDeep("lblWatchAdsDiamondsText")->GetComponent<rt::UIText>();
    EXPECT_EQ(caption->text, "Get 20~100");

    int total = 0;
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      const int n = WatchToTheSpin("WatchAdsClaimClicked");
      EXPECT_EQ(StoreMan::Instance()->lastRewardName, row.rewardName);
      EXPECT_GE(n, 21);
      EXPECT_LE(n, 100);
      // Here the spin gives the amount itself and a further dialog shows it. The diamonds do not
      // fly until its OK is pressed, unlike the multiplier claim, which pays without another
      // press.
      auto* got = Top<GetItemComponent>();
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(got->itemCount->text, "+" + std::to_string(n));
      EXPECT_EQ(Diamonds(), total);  // nothing until the diamonds fly
      Press("OnOkClicked");
      Step(1.3);
      total += n;
      EXPECT_EQ(Diamonds(), total);
      EXPECT_TRUE(Open(dlg));
      Step(2);  // the next video loads
    }
    // Closed early, nothing flies and the button works again at once.
    CloseVideoEarly("WatchAdsClaimClicked");
    EXPECT_EQ(Diamonds(), total);
    EXPECT_TRUE(Open(dlg));
    // Two watched videos and one closed early; a video counts as requested even when it pays
    // nothing.
    EXPECT_EQ(StoreMan::Instance()->rewardVideoRequests - requestsBefore, 3);
  }
  // Next on a replay pays nothing and goes on at once.
  Restart();
  StartAds();
  continued = 0;
  CorvaleSuccessComponent* replay = Win(3, false);
  EXPECT_FALSE(replay->ndReward->activeInHierarchy());
  EXPECT_FALSE(replay->ndMultiBar->activeInHierarchy());
  EXPECT_TRUE(replay->ndReplay->activeInHierarchy());
  Press("OnNextClicked");
  // No time has passed since the press: with no diamonds to fly, the continuation runs inside the
  // click.
  EXPECT_EQ(continued, 1);
  EXPECT_EQ(Diamonds(), 0);
  // The videos on the lost level never restarted it.
  EXPECT_EQ(restarts, 0);
}

TEST_F(ResultDialog, GoingOnSettlesOneTrialThroughThePurchaseOffer) {
  struct Trial {
    int id;
    ItemType type;
  };
  struct Row {
    const char* name;
    std::vector<Trial> trials;
    int balance;
    bool buy;
    Trial settled;
    // Declining gives skin 1, not the owned skin 9 that was current before the trial. Buying keeps
    // the tried skin.
    int currentAfter;  // of the settled family
  };
  const Row rows[] = {
      {"sheep skin declined", {{3, ItemType::SKIN}}, 0, false, {3, ItemType::SKIN}, 1},
      {"wolf skin declined", {{5, ItemType::EGG_SKIN}}, 0, false, {5, ItemType::EGG_SKIN}, 1},
      {"sheep skin bought", {{3, ItemType::SKIN}}, 300, true, {3, ItemType::SKIN}, 3},
      {"both on trial: the sheep first",
       {{2, ItemType::SKIN}, {7, ItemType::EGG_SKIN}},
       0,
       false,
       {2, ItemType::SKIN},
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    StartAds();
    continued = 0;
    PlayerMan* pm = PlayerMan::Instance();
    pm->SetClaimedSkin(9, ItemType::SKIN);  // an owned skin was current before the trial
    pm->SetCurrentSkinId(9, ItemType::SKIN, false);
    // A trial is two settings: the id being tried and the same id as the current skin of its
    // family.
    for (const Trial& t : row.trials) {
      pm->SetTrySkinId(t.id, t.type);
      pm->SetCurrentSkinId(t.id, t.type, false);
    }
    if (row.balance) pm->AddDiamonds(row.balance);

    // Level 7 is not a sixth level, so no free skin offer gets mixed into this flow.
    CorvaleSuccessComponent* dlg = Win(7, true);
    Press("OnNextClicked");
    // Past the 1.26 s at which the game would go on; the offer stands there instead and holds the
    // continuation back.
    Step(1.3);
    auto* offer = Top<CorvalePurchaseSkinComponent>();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->skinConfigId, row.settled.id);
    EXPECT_EQ(offer->skinType, row.settled.type);
    EXPECT_EQ(offer->lblPrice->text, "200");
    EXPECT_EQ(continued, 0);
    EXPECT_TRUE(Open(dlg));

    Press(row.buy ? "OnBuyClicked" : "OnCloseClicked");
    // The answer to the offer closes both dialogs and goes on within the same press.
    EXPECT_EQ(continued, 1);
    EXPECT_FALSE(DialogManager::Instance()->HasDialog());
    EXPECT_EQ(pm->GetTrySkinId(row.settled.type), 0);
    EXPECT_EQ(pm->GetCurrentSkinId(row.settled.type), row.currentAfter);
    EXPECT_EQ(pm->HasSkin(row.settled.id, row.settled.type), row.buy);
    // The five from the win are paid before the offer, so the purchase ends at 300 + 5 - 200 = 105
    // and a refusal at 0 + 5 = 5.
    EXPECT_EQ(Diamonds(), row.balance + 5 - (row.buy ? 200 : 0));
    // With both families on trial, one win settles just the first. The other keeps its tried skin,
    // both as the trial and as the current one.
    for (const Trial& t : row.trials)
      if (t.type != row.settled.type) {
        EXPECT_EQ(pm->GetTrySkinId(t.type), t.id) << "settled after a later win";
        EXPECT_EQ(pm->GetCurrentSkinId(t.type), t.id);
      }
  }
}

TEST_F(ResultDialog, AFreeSkinIsOfferedAfterAFirstWinOfEverySixthLevelWithSkinsLeft) {
  struct Row {
    const char* name;
    int level;
    int progress;  // the player's level after the win was booked
    bool allOwned;
    bool tryLevel;
    bool offered;
  };
  // 6 and 12 divide by six and 7 does not. Owning everything or playing a designer try each stops
  // the offer on a level that would otherwise have it.
  const Row rows[] = {
      {"level 6, first win", 6, 7, false, false, true},
      {"level 12, first win", 12, 13, false, false, true},
      {"level 6, every skin owned", 6, 7, true, false, false},
      {"level 6 in a designer try", 6, 7, false, true, false},
      {"level 7", 7, 8, false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    StartAds();
    continued = 0;
    PlayerMan* pm = PlayerMan::Instance();
    pm->SetLevel(row.progress);
    // Both families have to be owned in full, since one skin left in either could still be
    // offered.
    if (row.allOwned)
      for (ItemType type : {ItemType::SKIN, ItemType::EGG_SKIN})
        for (const SkinConfig& s : ConfigMan::Instance()->GetSkinConfigs(type)) pm->SetClaimedSkin(s.id, type);
    GameMan::Instance()->tryLevel = row.tryLevel;
    // The count of offers is static and runs on through the rows, so each row checks the
    // difference.
    const int offersBefore = CorvaleFreeSkinComponent::offers;

    CorvaleSuccessComponent* dlg = Win(row.level, true);
    Press("OnNextClicked");
    Step(1.3);
    EXPECT_EQ(CorvaleFreeSkinComponent::offers - offersBefore, row.offered ? 1 : 0);
    if (row.offered) {
      ASSERT_NE(Top<CorvaleFreeSkinComponent>(), nullptr);
      // An offer delays the continuation until it is closed; without one it has already run by
      // now.
      EXPECT_EQ(continued, 0);
      EXPECT_TRUE(Open(dlg));
      Press("OnCloseClicked");
    }
    EXPECT_EQ(continued, 1);
    EXPECT_FALSE(DialogManager::Instance()->HasDialog());
  }
}

TEST_F(ResultDialog, CloseAndHomeLeaveWithoutTheContinuation) {
  struct Row {
    const char* name;
    bool success;
    const char* button;
    const char* scene;
  };
  const Row rows[] = {
      {"success, close", true, "OnCloseClicked", "Plain"},
      {"success, home", true, "HomeClicked", "StartScene"},
      {"fail, close", false, "OnCloseClicked", "Plain"},
      {"fail, home", false, "HomeClicked", "StartScene"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    StartAds();
    continued = 0;
    // Both dialogs get a continuation that counts, so a wrong call from close or home would show
    // up below.
    if (row.success)
      Win(1, true);
    else
      CorvaleFailComponent::CreateAndPop(1, [this] { ++continued; });
    Frame();
    EXPECT_TRUE(Banner());
    Press(row.button);
    Frame();
    EXPECT_EQ(Played("button"), 1);
    EXPECT_EQ(continued, 0);
    EXPECT_FALSE(DialogManager::Instance()->HasDialog());
    EXPECT_FALSE(Banner());
    // Plain is the scene the test began in: close stays there, while home loads the start scene.
    EXPECT_EQ(Scene(), row.scene);
    // Leaving a first win this way gives up the five diamonds it shows.
    EXPECT_EQ(Diamonds(), 0);
  }
}

TEST_F(ResultDialog, TheFailDialogOpensWithItsSoundAndRestartsAfterClosing) {
  StartAds();
  bool closedFirst = false;
  auto* dlg = CorvaleFailComponent::CreateAndPop(4, [&] {
    ++continued;
    // Noted inside the callback, because afterwards the stack is empty whichever came first. The
    // restart must find the dialog already gone, so that it does not build a level under it.
    closedFirst = !DialogManager::Instance()->HasDialog();
  });
  ASSERT_NE(dlg, nullptr);
  Frame();
  EXPECT_EQ(dlg->node()->name, "FailView");
  EXPECT_EQ(dlg->lblLevel->text, "Level 4");
  EXPECT_EQ(Played("fail"), 1);
  EXPECT_TRUE(Banner());
  Press("OnRestartClicked");
  EXPECT_EQ(continued, 1);
  EXPECT_TRUE(closedFirst);
  EXPECT_EQ(Played("button"), 1);
  Frame();
  EXPECT_FALSE(Banner());

  // OnRestart is the same without the click.
  CorvaleFailComponent::CreateAndPop(4, [&] { ++continued; })->OnRestart();
  EXPECT_EQ(continued, 2);
  // The count is still 1 from the press above, as the sound belongs to the click handler and not
  // to OnRestart.
  EXPECT_EQ(Played("button"), 1);
}

TEST_F(ResultDialog, SkipMarksTheLevelSkippedAndOpensTheNextOnlyAfterAWatchedVideo) {
  struct Row {
    const char* name;
    bool adsReady;
    bool closeEarly;
    bool skipped;
  };
  const Row rows[] = {
      {"watched", true, false, true},
      {"closed early", true, true, false},
      {"no video ready", false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    if (row.adsReady) StartAds();
    continued = 0;
    PlayerMan* pm = PlayerMan::Instance();
    pm->SetLevel(4);
    // The level being played is set by hand, since no level was started that would have set it.
    GameMan::Instance()->levelConfig = *ConfigMan::Instance()->GetLevelConfig(4, "a");
    auto* dlg = CorvaleFailComponent::CreateAndPop(4, [this] { ++continued; });
    Frame();
    if (row.closeEarly) {
      CloseVideoEarly("OnSkipClicked");
    } else {
      Press("OnSkipClicked");
      Step(5.6);
    }
    // The name is recorded even when no video is ready, so it proves a request and not a view.
    EXPECT_EQ(StoreMan::Instance()->lastRewardName, "skip");
    EXPECT_EQ(pm->IsSkippedLevel(4), row.skipped);
    EXPECT_EQ(pm->GetLevel(), row.skipped ? 5 : 4);
    EXPECT_EQ(Scene(), row.skipped ? "GameScene" : "Plain");
    // A skip from level 4 moves both the player's progress and the level to open to 5. Otherwise
    // the current level keeps the 1 it has after a restart.
    EXPECT_EQ(GameMan::Instance()->currentLevel, row.skipped ? 5 : 1);
    // Skipping leaves through the scene, so the restart continuation is not used even on success.
    EXPECT_EQ(continued, 0);
    // Asked only without a skip, because Open reads through dlg and the scene change may have
    // taken that dialog away.
    if (!row.skipped) {
      EXPECT_TRUE(Open(dlg));
    }
    // The banner needs both running ads and a dialog that is still open, which leaves the row
    // closed early as the one that shows it.
    EXPECT_EQ(Banner(), !row.skipped && row.adsReady);
  }
}

TEST_F(ResultDialog, WhileTheSkipVideoRunsTheFailDialogsButtonsDoNothing) {
  StartAds();
  PlayerMan* pm = PlayerMan::Instance();
  pm->SetLevel(4);
  GameMan::Instance()->levelConfig = *ConfigMan::Instance()->GetLevelConfig(4, "a");
  auto* dlg = CorvaleFailComponent::CreateAndPop(4, [this] { ++continued; });
  Frame();
  const int asked = StoreMan::Instance()->rewardVideoRequests;
  Press("OnSkipClicked");
  // The list repeats skip itself: a second request would raise the count by two, and a restart or
  // a trip home would leave the dialog under a running video.
  for (const char* button : {"OnSkipClicked", "WatchAdsClaimClicked", "OnRestartClicked", "HomeClicked"}) Press(button);
  EXPECT_EQ(StoreMan::Instance()->rewardVideoRequests, asked + 1);
  EXPECT_EQ(continued, 0);
  Step(1);
  Press("btnAdClose");
  Step(2);  // settled, and the next video has loaded

  // Closed early: the dialog takes presses again, and a watched video skips one level.
  ASSERT_TRUE(Open(dlg));
  // Pressed twice again, now with a video that is watched. Level 5 and a skip list of just 4 show
  // that the second press neither skipped another level nor booked the same one twice.
  Press("OnSkipClicked");
  Press("OnSkipClicked");
  Step(5.6);
  EXPECT_EQ(StoreMan::Instance()->rewardVideoRequests, asked + 2);
  EXPECT_EQ(pm->GetLevel(), 5);
  EXPECT_EQ(pm->player.skipLevels, std::vector<int32_t>{4});
  EXPECT_EQ(Scene(), "GameScene");
  EXPECT_EQ(continued, 0);
}

TEST_F(ResultDialog, TheReviewIsAskedHalfASecondAfterTheSecondWinsDialogOnly) {
  for (int wins : {1, 2, 3}) {
    SCOPED_TRACE(wins);
    Restart();
    GameMan* gm = GameMan::Instance();
    gm->levelConfig = *ConfigMan::Instance()->GetLevelConfig(1, "a");
    // Wins are booked through GameWin before the dialog opens, so the dialog sees the total of
    // this row. Restart above keeps the wins of earlier rows out of it.
    for (int i = 0; i < wins; ++i) gm->GameWin();
    // No continuation is needed, as no button is pressed; the review depends on time alone.
    CorvaleSuccessComponent::CreateAndPop(1, true, nullptr);
    Step(0.49);
    EXPECT_EQ(RateManager::Instance()->reviewRequests, 0);
    Step(0.02);
    // 0.51 s after opening, just past the half second. The third win asks for nothing, so the rule
    // is exactly two wins and not two or more.
    EXPECT_EQ(RateManager::Instance()->reviewRequests, wins == 2 ? 1 : 0);
  }
}

}  // namespace
