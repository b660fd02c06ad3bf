// The shop's item page: what an entry shows, and what pressing it hands out, spends or opens.
#include <gtest/gtest.h>

#include <optional>

#include "StoreTestKit.h"
#include "player/CorvaleShopComponent.h"
#include "player/CorvaleShopPropItemComponent.h"
#include "player/GetItemComponent.h"
#include "player/LackDiamondsComponent.h"
#include "runtime/UIGraphic.h"
#include "runtime/UITransform.h"

namespace {
using namespace storekit;

// Each test puts one entry into the shop's table and works on that entry alone, which keeps its
// node name and its effects predictable.
class ItemShop : public StoreTest {
 protected:
  // The shop on its item tab with this one entry.
  CorvaleShopPropItemComponent* Open(StoreType type, int count, float price, const std::string& image = "icon_hint") {
    StoreConfig c;
    c.id = 1;
    c.type = type;
    c.count = count;
    c.price = price;
    c.image = image;
    // Replaces the whole table before the shop is created from it. Being the only entry, it is the
    // one the tests press as "ShopPropItem_0".
    ConfigMan::Instance()->itemStoreConfigs = {c};
    auto* shop = CorvaleShopComponent::CreateAndPop(ShopType::Item);
    Advance(0.5);
    // Null if the shop did not open or its item page holds no entry, so callers assert on the
    // result before using it.
    return shop ? shop->itemPageContent->GetComponentInChildren<CorvaleShopPropItemComponent>() : nullptr;
  }
};

TEST_F(ItemShop, EntryShowsItsPriceOrTheVideoMark) {
  struct Row {
    float price;
    bool video;
    const char* priceText;
  };
  // A price of zero or less marks a video entry, so -5 behaves like 0. Whole prices show no
  // decimals and 12.5 keeps its one.
  const Row rows[] = {{0, true, ""}, {-5, true, ""}, {30, false, "30"}, {250, false, "250"}, {12.5f, false, "12.5"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.price);
    Restart();
    auto* entry = Open(StoreType::StepBack, 3, row.price, "icon_undo");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->ndWatchAds->activeSelf(), row.video);
    EXPECT_EQ(entry->ndPrice->activeSelf(), !row.video);
    if (!row.video) {
      EXPECT_EQ(entry->lblPrice->text, row.priceText);
    }
    EXPECT_EQ(entry->lblCount->text, "+3");
    EXPECT_EQ(entry->spItem->sprite->name, "icon_undo");
    // The icon takes the size of its own sprite, so images of different sizes are not stretched
    // into a common frame.
    EXPECT_EQ(entry->spItem->node()->GetComponent<rt::RectTransform>()->sizeDelta, entry->spItem->sprite->size);
  }
}

TEST_F(ItemShop, PressHandsOutWhatTheEntrySays) {
  struct Row {
    const char* name;
    StoreType type;
    int count;
    float price;
    int balance;
    std::optional<bool> video;  // the switch's answer for video entries
    const char* rewardName;     // video asked for; "" none
    const char* dialogSprite;   // grant dialog; "" none
    bool lack;
    int diamondsAtOnce;                         // right after the press
    int diamondsAfter, hintsAfter, undosAfter;  // after closing the grant dialog
  };
  // The full price decides whether the player can pay, but only whole diamonds are taken: 30.5 is
  // refused at 30, while at 31 it costs 30 and leaves 1. Bought diamonds come in two steps: 50
  // less 20 gives 30 at the press, and closing the dialog adds 80 for 110. Items start at 1 hint
  // and 3 undos, so 3 hints make 4 and 10 undos make 13.
  const Row rows[] = {
      {"hint priced at the whole balance", StoreType::Hint, 3, 30, 30, {}, "", "icon_hint", false, 0, 0, 4, 3},
      {"undos bought", StoreType::StepBack, 10, 150, 200, {}, "", "icon_undo", false, 50, 50, 1, 13},
      {"price over the balance", StoreType::StepBack, 10, 150, 149, {}, "", "", true, 149, 149, 1, 3},
      {"fractional price over the balance", StoreType::Hint, 1, 30.5f, 30, {}, "", "", true, 30, 30, 1, 3},
      {"fractional price is cut to whole diamonds",
       StoreType::Hint,
       1,
       30.5f,
       31,
       {},
       "",
       "icon_hint",
       false,
       1,
       1,
       2,
       3},
      {"diamonds for diamonds", StoreType::Diamonds, 80, 20, 50, {}, "", "diamond", false, 30, 110, 1, 3},
      {"free hint, video paid", StoreType::Hint, 2, 0, 0, true, "store_hint", "icon_hint", false, 0, 0, 3, 3},
      {"free undo, video not paid", StoreType::StepBack, 2, 0, 0, false, "store_step_back", "", false, 0, 0, 1, 3},
      {"free shield: a kind that grants nothing", StoreType::Shield, 2, 0, 0, true, "store_shield", "", false, 0, 0, 1,
       3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    PlayerMan* pm = PlayerMan::Instance();
    // A restarted player holds no diamonds, so adding the balance sets the total.
    pm->AddDiamonds(row.balance);
    // Has to be set before the press, which uses it as the video's outcome. Rows paid with
    // diamonds leave it empty, as they must not ask for a video.
    StoreMan::Instance()->rewardVideoResult = row.video;
    auto* entry = Open(row.type, row.count, row.price);
    ASSERT_NE(entry, nullptr);
    const int asked = StoreMan::Instance()->rewardVideoRequests;
    AudioPlayer::Instance()->ClearPlayed();

    Click("ShopPropItem_0");
    EXPECT_EQ(Played("button"), 1);
    // The request counter is compared with its value before the press. `*row.rewardName` is the
    // first character, so an empty name means that no video may be asked for.
    EXPECT_EQ(StoreMan::Instance()->rewardVideoRequests - asked, *row.rewardName ? 1 : 0);
    if (*row.rewardName) {
      EXPECT_EQ(StoreMan::Instance()->lastRewardName, row.rewardName);
    }
    EXPECT_EQ(Top<LackDiamondsComponent>() != nullptr, row.lack);
    EXPECT_EQ(Diamonds(), row.diamondsAtOnce);
    EXPECT_EQ(pm->GetItemCount(ItemType::HINT), 1);  // items arrive with the dialog's close
    EXPECT_EQ(pm->GetItemCount(ItemType::STEP_BACK), 3);

    auto* grant = Top<GetItemComponent>();
    // A video that was not paid, a refused price and a kind that grants nothing all end without
    // this dialog, and the counts below must then equal those at the press.
    ASSERT_EQ(grant != nullptr, *row.dialogSprite != 0);
    if (grant) {
      EXPECT_EQ(grant->itemImage->sprite->name, row.dialogSprite);
      EXPECT_EQ(grant->itemCount->text, "+" + std::to_string(row.count));
      Click("OnOkClicked");
    }
    EXPECT_EQ(Diamonds(), row.diamondsAfter);
    EXPECT_EQ(pm->GetItemCount(ItemType::HINT), row.hintsAfter);
    EXPECT_EQ(pm->GetItemCount(ItemType::STEP_BACK), row.undosAfter);
    // After a grant is closed, or when nothing was granted, the shop is on top again. After a
    // refused price the notice about missing diamonds still is.
    EXPECT_EQ(Top<CorvaleShopComponent>() != nullptr, !row.lack);
  }
}

// Needs no fixture: RewardName is static and depends on the kind alone.
TEST(ItemShopNames, VideoRewardNamesFollowTheKind) {
  // The kinds are given as plain numbers, so renumbering the enum would show up here. The last two
  // rows check the fallback for values without a reward name of their own.
  const std::pair<int, const char*> rows[] = {{2, "store_diamonds"}, {4, "store_hint"},   {5, "store_remember"},
                                              {6, "store_magnet"},   {7, "store_shield"}, {13, "store_step_back"},
                                              {8, "store_none"},     {0, "store_none"}};
  for (auto [value, name] : rows)
    EXPECT_EQ(CorvaleShopPropItemComponent::RewardName(static_cast<StoreType>(value)), name) << value;
}

}  // namespace
