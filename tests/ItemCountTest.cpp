// The item counter: what it shows for a count, and what a press spends or opens.
#include <gtest/gtest.h>

#include "StoreTestKit.h"
#include "flow/LevelMan.h"
#include "player/CorvaleShopComponent.h"
#include "player/ItemCount.h"
#include "runtime/UIGraphic.h"
#include "services/Constant.h"
#include "services/TTEventDispatcher.h"
#include "services/TipsComponent.h"

namespace {
using namespace storekit;

class ItemCountTest : public StoreTest {
 protected:
  // Builds the counter under the canvas and runs a frame before handing it out. The name "btnItem"
  // is the one the tests click.
  ItemCount* Counter(ItemType type) {
    ItemCount* c = ItemCount::Create(rt::Engine::Get().Find("Canvas"), "btnItem", type, rt::ui::kBottom, {0, 120});
    Frame();
    return c;
  }
  // Reaches an exact count by adding the difference: from 3 to 99 it adds 96, and from 0 to -2 it
  // adds -2. Going through AddItem also raises the event the counter listens to.
  static void SetCount(ItemType type, int count) {
    PlayerMan* pm = PlayerMan::Instance();
    pm->AddItem(type, count - pm->GetItemCount(type));
  }
};

TEST_F(ItemCountTest, ShowsTheCountOrTheGetMoreBadgeAndFollowsChanges) {
  struct Row {
    int count;
    bool add;
    const char* text;
  };
  // The limits of the display: 99 is the last count shown in full, and from 100 on it reads "99+".
  // Zero and below show the badge, and their text is not checked.
  const Row rows[] = {{0, true, ""},     {-2, true, ""},      {1, false, "1"},
                      {99, false, "99"}, {100, false, "99+"}, {150, false, "99+"}};
  ItemCount* counter = Counter(ItemType::STEP_BACK);
  EXPECT_EQ(counter->lblCount->text, "3");  // a new player's undos
  for (const Row& row : rows) {
    SCOPED_TRACE(row.count);
    SetCount(ItemType::STEP_BACK, row.count);  // raises "UpdateItem"
    EXPECT_EQ(counter->ndAdd->activeSelf(), row.add);
    EXPECT_EQ(counter->ndCount->activeSelf(), !row.add);
    if (!row.add) {
      EXPECT_EQ(counter->lblCount->text, row.text);
    }
  }
  auto* bus = TTEventDispatcher::Instance();
  EXPECT_TRUE(bus->HasEventListener(Constant::UpdateItem, counter, &ItemCount::OnRefreshCount));
  // From here on `counter` is only a key for the listener lookup; nothing is read through it.
  rt::Engine::Get().Destroy(counter->node());
  EXPECT_FALSE(bus->HasEventListener(Constant::UpdateItem, counter, &ItemCount::OnRefreshCount));
}

TEST_F(ItemCountTest, PressSpendsOneInTheLevelOrOpensTheItemShop) {
  struct Row {
    const char* name;
    ItemType type;
    int count;
    bool challenge;
    bool hintShownOnBuiltIn12;
    int countAfter;
    bool shop;
    bool hintFlagAfter;  // for the level being played
  };
  // A hint is spent once per level. With 2 hints and level 12 unmarked, the press leaves 1 and
  // marks the level; with the mark already set, the count stays at 2 and no shop opens. With none
  // left the shop opens whether or not the mark is set, and the mark stays as it was. Undos leave
  // no mark.
  const Row rows[] = {
      {"hint with items", ItemType::HINT, 2, false, false, 1, false, true},
      {"hint already shown, items left: nothing", ItemType::HINT, 2, false, true, 2, false, true},
      {"hint already shown, none left", ItemType::HINT, 0, false, true, 0, true, true},
      {"no hints left", ItemType::HINT, 0, false, false, 0, true, false},
      {"challenge 12 is not built-in 12", ItemType::HINT, 1, true, true, 0, false, true},
      {"undo with items", ItemType::STEP_BACK, 3, false, false, 2, false, false},
      {"no undos left", ItemType::STEP_BACK, 0, false, false, 0, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Starts each row from a new player, so counts and hint marks from the row before can't decide
    // this one.
    Restart();
    // Outside a level the counter serves the level Play opens.
    PlayerMan* pm = PlayerMan::Instance();
    pm->SetLevel(12);
    LevelMan::Instance()->playingChallenge = row.challenge;
    // The mark is set for the built-in level 12, while the checks below look it up with
    // `row.challenge`. In the challenge row they therefore see a separate mark that is still
    // unset, and the hint is spent.
    if (row.hintShownOnBuiltIn12) pm->SetItemUse(ItemType::HINT, false, 12, true);
    SetCount(row.type, row.count);
    ItemCount* counter = Counter(row.type);
    AudioPlayer::Instance()->ClearPlayed();

    Click("btnItem");
    EXPECT_EQ(Played("button"), 1);
    EXPECT_EQ(pm->GetItemCount(row.type), row.countAfter);
    auto* shop = Top<CorvaleShopComponent>();
    ASSERT_EQ(shop != nullptr, row.shop);
    if (shop) {
      EXPECT_EQ(shop->currentType, ShopType::Item);
    }
    EXPECT_EQ(pm->IsItemUse(ItemType::HINT, row.challenge, 12), row.hintFlagAfter);
    EXPECT_FALSE(pm->IsItemUse(ItemType::STEP_BACK, row.challenge, 12));
    // Undos can be used at any time, a hint only until its level is marked. The count plays no
    // part: in the "no hints left" row this is true with 0 hints.
    EXPECT_EQ(counter->CanUseItem(12), row.type == ItemType::STEP_BACK || !row.hintFlagAfter);
  }
}

TEST_F(ItemCountTest, OutsideALevelAHintGoesToTheLevelPlayOpensAndSaysSo) {
  // The last level comes from the loaded configuration. It must be above 5, or the first two rows
  // below would test the same level.
  const int last = ConfigMan::Instance()->GetMaxLevel();
  ASSERT_GT(last, 5);
  struct Row {
    int progress;
    int level;  // where the hint goes
  };
  // A player who cleared every level plays the last one again.
  for (Row row : {Row{5, 5}, Row{last, last}, Row{last + 1, last}}) {
    SCOPED_TRACE(row.progress);
    Restart();
    PlayerMan* pm = PlayerMan::Instance();
    pm->SetLevel(row.progress);
    SetCount(ItemType::HINT, 1);
    Counter(ItemType::HINT);
    // The counter is static and keeps running across rows, so the test looks at the increase.
    const int toasts = TipsComponent::popCount;
    Click("btnItem");
    EXPECT_EQ(pm->GetItemCount(ItemType::HINT), 0);
    EXPECT_TRUE(pm->IsItemUse(ItemType::HINT, false, row.level));
    EXPECT_EQ(TipsComponent::popCount, toasts + 1);
    // Compares with the localized text for the expected level, so the wording may change but the
    // level number in it must be right.
    EXPECT_EQ(TipsComponent::lastTips, rt::Localization::Format("item_hint_ready", row.level));
  }
}

}  // namespace
