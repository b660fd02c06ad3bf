// The free skin offer (a trial lent for a video) and the purchase offer that ends a trial.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "config/ConfigMan.h"
#include "flow/GameMan.h"
#include "helpers/SkinFixture.h"
#include "player/CorvaleFreeSkinComponent.h"
#include "player/CorvalePurchaseSkinComponent.h"
#include "player/GetItemComponent.h"
#include "player/LackDiamondsComponent.h"
#include "player/PlayerMan.h"
#include "player/StoreMan.h"
#include "runtime/Engine.h"
#include "runtime/InputScript.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Random.h"
#include "runtime/Storage.h"
#include "runtime/UIBuild.h"
#include "runtime/UIGraphic.h"
#include "services/AnalyseManager.h"
#include "services/AudioPlayer.h"
#include "services/Constant.h"
#include "services/DialogManager.h"
#include "services/TTEventDispatcher.h"

namespace {

class SkinOfferTest : public SkinFixture {
 protected:
  void SetUp() override {
    // The seed is set before the base fixture runs, so random draws made during its set-up are
    // repeatable as well.
    rt::Random::Seed(3);
    SkinFixture::SetUp();
  }

  // Returns a copy with the family written into it, leaving the shared table alone. The id must
  // exist in that family, because the lookup result is dereferenced at once.
  static SkinConfig Skin(int id, ItemType type) {
    SkinConfig s = *ConfigMan::Instance()->GetSkinConfig(id, type);
    s.itemType = type;
    return s;
  }
  // A missing image or sprite gives an empty name, so the comparison fails with a message instead
  // of crashing.
  static std::string Picture(const rt::UIImage* img) { return img && img->sprite ? img->sprite->name : ""; }
  // A running total, so a test notes it before a press and expects one more afterwards.
  static int Buttons() { return AudioPlayer::Instance()->CountPlayed("button"); }
};

TEST_F(SkinOfferTest, AFreeOfferLendsTheSkinOnlyForAWatchedVideo) {
  struct Case {
    ItemType type;
    int id;
    const char* picture;
  };
  // One skin from each family. The ids alone would not tell them apart, but the picture names do:
  // skin_5 against wolf_skin_7.
  for (const Case& c : {Case{ItemType::SKIN, 5, "skin_5"}, Case{ItemType::EGG_SKIN, 7, "wolf_skin_7"}}) {
    SCOPED_TRACE(c.picture);
    int closed = 0;
    CorvaleFreeSkinComponent::CreateAndPop(Skin(c.id, c.type), [&] { ++closed; });
    auto* offer = Top<CorvaleFreeSkinComponent>();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->node()->localScale, rt::Vec3(1, 1, 1));  // no opening animation
    EXPECT_EQ(Picture(offer->skinImage), c.picture);

    // Not watched: the offer stays, nothing is lent.
    StoreMan::Instance()->rewardVideoResult = false;
    // The claim asks for a video, which ends unwatched here. The same dialog object must still be
    // on top, and a trial id of 0 means that nothing is lent.
    Click("OnClaimClicked");
    EXPECT_EQ(StoreMan::Instance()->lastRewardName, "free_claim_skin");
    EXPECT_EQ(Top<CorvaleFreeSkinComponent>(), offer);
    EXPECT_EQ(pm().GetTrySkinId(c.type), 0);

    // Watched: lent and worn at once, quietly, then the reward dialog.
    StoreMan::Instance()->rewardVideoResult = true;
    int buttons = Buttons();
    Click("OnClaimClicked");
    EXPECT_EQ(Buttons(), buttons + 1);
    EXPECT_EQ(pm().GetTrySkinId(c.type), c.id);
    EXPECT_EQ(pm().GetCurrentSkinId(c.type), c.id);
    // A lent skin is worn without being owned: the trial id and the current id both change, while
    // HasSkin stays false.
    EXPECT_FALSE(pm().HasSkin(c.id, c.type));
    EXPECT_EQ(skinEvents, 0);
    GetItemComponent* reward = Top<GetItemComponent>();
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(reward->itemCount->text, "Try Skin");
    EXPECT_EQ(Picture(reward->itemImage), c.picture);
    // The offer's callback waits for the reward dialog, so whatever follows the offer does not
    // start underneath it.
    EXPECT_EQ(closed, 0);

    Click("OnOkClicked");
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(DialogManager::Instance()->HasDialog());
    // A second goes by to catch a delayed second call of the callback.
    rt::Engine::Get().Advance(1);
    EXPECT_EQ(closed, 1);
  }
}

TEST_F(SkinOfferTest, ClosingTheFreeOfferLendsNothingAndGoesOn) {
  int closed = 0;
  // Requests are counted from here on, so the check does not depend on the counter starting at
  // zero.
  const int videosBefore = StoreMan::Instance()->rewardVideoRequests;
  CorvaleFreeSkinComponent::CreateAndPop(Skin(3, ItemType::SKIN), [&] { ++closed; });
  int buttons = Buttons();
  Click("OnCloseClicked");
  EXPECT_EQ(Buttons(), buttons + 1);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(DialogManager::Instance()->HasDialog());
  EXPECT_EQ(pm().GetTrySkinId(ItemType::SKIN), 0);
  EXPECT_EQ(pm().GetCurrentSkinId(ItemType::SKIN), 1);
  EXPECT_EQ(StoreMan::Instance()->rewardVideoRequests, videosBefore);  // no video was asked for
}

TEST_F(SkinOfferTest, WinningASixthLevelForTheFirstTimeOpensTheFreeOffer) {
  // The level stands one past the 12 that was just won, as it does after a first win, and 12 is a
  // multiple of six.
  pm().SetLevel(13);
  EXPECT_TRUE(GameMan::Instance()->ShowNewSkin(12, [] {}));
  auto* offer = Top<CorvaleFreeSkinComponent>();
  ASSERT_NE(offer, nullptr);
  // The skin is drawn at random, so the test checks the rules it must meet, not an id: no reward
  // skin, none already owned, and a picture from its own family.
  const SkinConfig& s = offer->skinConfig;
  EXPECT_NE(s.type, SkinRewardType::Reward);
  EXPECT_FALSE(pm().HasSkin(s.id, s.itemType));
  EXPECT_EQ(Picture(offer->skinImage), (s.itemType == ItemType::SKIN ? "skin_" : "wolf_skin_") + std::to_string(s.id));
}

TEST_F(SkinOfferTest, ThePurchaseOfferBuysTheTrialSkinForTwoHundred) {
  struct Case {
    const char* what;
    int id, diamonds;
    const char* click;
    bool closes, bought;
    int diamondsAfter;
  };
  // The price is 200, so 200 leaves 0 and 350 leaves 150, while 199 opens another dialog and costs
  // nothing. The ids differ because a skin bought in one row stays owned in the next.
  const Case cases[] = {
      {"exactly enough", 2, 200, "OnBuyClicked", true, true, 0},
      {"more than enough", 3, 350, "OnBuyClicked", true, true, 150},
      {"declined", 5, 500, "OnCloseClicked", true, false, 500},
      {"one short", 6, 199, "OnBuyClicked", false, false, 199},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DialogManager::Instance()->CloseAll();
    // The balance is set by adding the difference, which may be negative: the third row ends at
    // 500, so the fourth adds 199 - 500 = -301.
    pm().AddDiamonds(c.diamonds - pm().GetDiamonds());
    pm().SetTrySkinId(c.id, ItemType::EGG_SKIN);
    // The trial is worn as well as noted, which is the state a claimed free offer leaves behind.
    pm().SetCurrentSkinId(c.id, ItemType::EGG_SKIN, false);
    int calls = 0;
    bool result = false;
    // Counting the calls apart from the value tells "answered with false" from "not answered at
    // all".
    auto* offer = CorvalePurchaseSkinComponent::CreateAndPop(c.id, ItemType::EGG_SKIN, [&](bool b) {
      ++calls;
      result = b;
    });
    ASSERT_EQ(Top<CorvalePurchaseSkinComponent>(), offer);
    EXPECT_EQ(offer->node()->localScale, rt::Vec3(1, 1, 1));
    EXPECT_EQ(offer->lblPrice->text, "200");
    EXPECT_EQ(Picture(offer->skinImage), "wolf_skin_" + std::to_string(c.id));

    int buttons = Buttons();
    Click(c.click);
    EXPECT_EQ(Buttons(), buttons + 1);
    EXPECT_EQ(pm().GetDiamonds(), c.diamondsAfter);
    EXPECT_EQ(pm().HasSkin(c.id, ItemType::EGG_SKIN), c.bought);
    if (c.closes) {
      EXPECT_EQ(calls, 1);
      EXPECT_EQ(result, c.bought);
      EXPECT_EQ(Top<CorvalePurchaseSkinComponent>(), nullptr);
    } else {
      EXPECT_EQ(calls, 0);
      EXPECT_NE(Top<LackDiamondsComponent>(), nullptr);
      // The purchase offer stays open under the dialog about missing diamonds, so the player has
      // not yet decided and the callback must wait.
      EXPECT_TRUE(offer->node()->activeInHierarchy());
    }
    // The offer itself leaves the worn skin alone, even when it is declined. Taking a trial skin
    // off is up to the caller's callback, as the next test does it.
    EXPECT_EQ(pm().GetCurrentSkinId(ItemType::EGG_SKIN), c.id);
    const auto& tracked = AnalyseManager::Instance()->tracked;
    EXPECT_EQ(std::count_if(tracked.begin(), tracked.end(), [](auto& t) { return t.name == "ClaimSkinEgg"; }),
              c.bought ? 1 : 0);
    // Emptied so that the next row counts just its own purchase events.
    AnalyseManager::Instance()->tracked.clear();
  }
}

// The whole round: lent by the free offer, then bought or handed back after the next win, the way
// the success dialog settles it.
TEST_F(SkinOfferTest, ATrialSkinIsLentThenKeptOrHandedBack) {
  for (bool buy : {true, false}) {
    SCOPED_TRACE(buy ? "bought" : "handed back");
    DialogManager::Instance()->CloseAll();
    // The player owns and wears skin 2 at the start, so handing back is seen to end at skin 1 and
    // not at the skin worn before.
    pm().SetClaimedSkin(2, ItemType::SKIN);
    pm().SetCurrentSkinId(2, ItemType::SKIN, false);
    pm().AddDiamonds(300 - pm().GetDiamonds());

    // The two passes need different skins, since 9 is owned once the first pass has bought it.
    // This offer also shows that a null callback is accepted.
    CorvaleFreeSkinComponent::CreateAndPop(Skin(buy ? 9 : 7, ItemType::SKIN), nullptr);
    Click("OnClaimClicked");
    Click("OnOkClicked");
    const int trial = pm().GetTrySkinId(ItemType::SKIN);
    ASSERT_EQ(trial, buy ? 9 : 7);
    EXPECT_EQ(pm().GetCurrentSkinId(ItemType::SKIN), trial);

    // The trial is cleared in both cases, because a bought skin no longer needs one. Skin 1 is put
    // on just when the offer was declined; after a purchase the skin already worn stays on.
    CorvalePurchaseSkinComponent::CreateAndPop(trial, ItemType::SKIN, [](bool bought) {
      PlayerMan* p = PlayerMan::Instance();
      p->SetTrySkinId(0, ItemType::SKIN);
      if (!bought) p->SetCurrentSkinId(1, ItemType::SKIN, false);
    });
    Click(buy ? "OnBuyClicked" : "OnCloseClicked");
    EXPECT_EQ(pm().GetTrySkinId(ItemType::SKIN), 0);
    EXPECT_EQ(pm().HasSkin(trial, ItemType::SKIN), buy);
    EXPECT_EQ(pm().GetCurrentSkinId(ItemType::SKIN), buy ? trial : 1);
    EXPECT_EQ(pm().GetDiamonds(), buy ? 100 : 300);
  }
}

}  // namespace
