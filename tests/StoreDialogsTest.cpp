// The store's small dialogs: the reward dialog and its grants, the balance display counting on
// the game clock, and the lack-of-diamonds dialog.
#include <gtest/gtest.h>

#include "StoreTestKit.h"
#include "player/DiamondsComponent.h"
#include "player/GetItemComponent.h"
#include "player/LackDiamondsComponent.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"
#include "runtime/UIGraphic.h"
#include "runtime/UITransform.h"
#include "services/Constant.h"
#include "services/TTEventDispatcher.h"
#include "services/Utils.h"

namespace {
using namespace storekit;

class StoreDialogs : public StoreTest {};

// The component's node must have a RectTransform, as the result of the lookup is used without a
// check.
rt::Vec2 SizeOf(rt::Component* c) { return c->node()->GetComponent<rt::RectTransform>()->sizeDelta; }

TEST_F(StoreDialogs, RewardDialogShowsItsPictureAndAnswersAfterClosing) {
  // Both buttons give the same answer, false, since no video has been watched.
  for (const char* button : {"OnOkClicked", "OnCloseClicked"}) {
    SCOPED_TRACE(button);
    const rt::Sprite* skin = Utils::GetSpriteFrame("SkinsUI", "skin_2");
    ASSERT_NE(skin, nullptr);
    std::vector<bool> answers;
    // Starts at the opposite of the expected value, so the callback has to have run and found the
    // dialog already gone.
    bool openWhenAnswered = true;
    auto* dlg = GetItemComponent::CreateAndPop(skin, "Try Skin", [&](bool watched) {
      answers.push_back(watched);
      openWhenAnswered = DialogManager::Instance()->HasDialog();
    });
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(Top<GetItemComponent>(), dlg);
    EXPECT_EQ(dlg->itemCount->text, "Try Skin");
    EXPECT_EQ(dlg->itemImage->sprite, skin);
    // The image takes the size of its sprite, whatever size the view gave it.
    EXPECT_EQ(SizeOf(dlg->itemImage), skin->size);
    EXPECT_EQ(Played("get_items"), 1);
    Advance(0.5);
    Click(button);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(openWhenAnswered);
    EXPECT_EQ(Played("button"), 1);
    // Both passes share one world, so the sounds are cleared to let the next count start from
    // zero.
    AudioPlayer::Instance()->ClearPlayed();
  }
}

TEST_F(StoreDialogs, GrantDialogsGiveWhenTheyClose) {
  struct Row {
    const char* name;
    std::function<void(std::function<void()>)> open;
    const char* sprite;
    float scale;
    const char* text;
    // Totals, not gains. A new player has 0 diamonds, 1 hint and 3 undos, so 4 hints make 5 and 2
    // undos also make 5.
    int diamonds, hints, undos;  // after closing
  };
  // Each row restarts the world, so the store is looked up when the row opens its dialog.
  const Row rows[] = {
      {"diamonds", [](auto end) { StoreMan::Instance()->ShowDiamondsDlg(30, end); }, "diamond", 1, "+30", 30, 1, 3},
      {"hints", [](auto end) { StoreMan::Instance()->ShowGetProItemDlg(ItemType::HINT, 4, end); }, "icon_hint", 1.2f,
       "+4", 0, 5, 3},
      {"undos", [](auto end) { StoreMan::Instance()->ShowGetProItemDlg(ItemType::STEP_BACK, 2, end); }, "icon_undo",
       1.2f, "+2", 0, 1, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    // Fetched after the restart, so that it belongs to this row's world.
    PlayerMan* pm = PlayerMan::Instance();
    int ends = 0;
    bool givenBeforeEnd = false;
    row.open([&] {
      ++ends;
      // Looks at the balances inside the end action, which shows that the grant comes before the
      // caller is told.
      givenBeforeEnd = pm->GetDiamonds() == row.diamonds && pm->GetItemCount(ItemType::HINT) == row.hints &&
                       pm->GetItemCount(ItemType::STEP_BACK) == row.undos;
    });
    auto* dlg = Top<GetItemComponent>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->itemImage->sprite->name, row.sprite);
    EXPECT_EQ(SizeOf(dlg->itemImage), dlg->itemImage->sprite->size * row.scale);
    EXPECT_EQ(dlg->itemCount->text, row.text);
    // Nothing is granted while the dialog is still open: the player has just the starting amounts.
    EXPECT_EQ(Diamonds(), 0);
    EXPECT_EQ(pm->GetItemCount(ItemType::HINT), 1);
    EXPECT_EQ(pm->GetItemCount(ItemType::STEP_BACK), 3);
    Click("OnOkClicked");
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(givenBeforeEnd);
  }
  // Without an end action.
  StoreMan::Instance()->ShowDiamondsDlg(7);
  // The close button pays as well. The last row left 0 diamonds, so the 7 come from this dialog
  // alone.
  Click("OnCloseClicked");
  EXPECT_EQ(Diamonds(), 7);
}

// A reward dialog whose view cannot be made answers at once, so what it grants is still given.
TEST_F(StoreDialogs, GrantsArePaidWhenTheRewardDialogCannotBeMade) {
  // Replaces the dialog's view with a bare node that has no dialog component, which makes its
  // creation fail.
  rt::Resources::RegisterTemplate(std::string(kGamePrefix) + GetItemComponent::kViewPath,
                                  [](rt::Node* parent) { return rt::ui::Fill(parent, "NoDialog"); });
  // Puts the real view back from a destructor, so later tests get it even if this one is left
  // early.
  struct Restore {
    ~Restore() { GetItemComponent::RegisterTemplate(); }
  } restore;

  std::vector<bool> answers;
  // The caller gets null, yet its callback has already run, once and with false.
  EXPECT_EQ(GetItemComponent::CreateAndPop(nullptr, "+1", [&](bool watched) { answers.push_back(watched); }), nullptr);
  EXPECT_EQ(answers, std::vector<bool>{false});

  PlayerMan* pm = PlayerMan::Instance();
  int ends = 0;
  StoreMan::Instance()->ShowDiamondsDlg(30, [&] { ++ends; });
  StoreMan::Instance()->ShowGetProItemDlg(ItemType::HINT, 4, [&] { ++ends; });
  // Makes the video request count as watched without showing a video.
  StoreMan::Instance()->rewardVideoResult = true;
  StoreMan::Instance()->CheckAndShowRewardVideo("skin_store", nullptr);  // the default reward
  EXPECT_EQ(ends, 2);
  // 30 from the diamonds dialog and 50 from the default reward. The hint grant adds no diamonds.
  EXPECT_EQ(Diamonds(), 80);
  EXPECT_EQ(pm->GetItemCount(ItemType::HINT), 5);
  EXPECT_FALSE(DialogManager::Instance()->HasDialog());
  // The node made from the replaced view must be removed, not left in the scene.
  EXPECT_EQ(rt::Engine::Get().Find("NoDialog"), nullptr);
}

TEST_F(StoreDialogs, BalanceCountsToEachNewBalanceOnTheGameClock) {
  struct Row {
    int start, delta;
    // The time from the change of balance until the new number is shown.
    int64_t micros;
  };
  // The gains lie on both sides of each change in duration: 3 takes 0.3 s, 4 and 9 take 0.4 s, 10
  // and 50 take 0.8 s. The loss of 200 takes 0.3 s.
  const Row rows[] = {
      {300, -200, 300000}, {0, 50, 800000}, {0, 5, 400000},  {0, 3, 300000},
      {0, 4, 400000},      {0, 9, 400000},  {0, 10, 800000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.start) + " by " + std::to_string(row.delta));
    Restart();
    PlayerMan* pm = PlayerMan::Instance();
    // Given before the display exists, so the starting balance appears at once and is not counted
    // up to.
    pm->AddDiamonds(row.start);
    DiamondsComponent* display =
        DiamondsComponent::Create(rt::Engine::Get().Find("Canvas"), rt::ui::kTopLeft, {150, -70});
    ASSERT_NE(display, nullptr);
    Frame();
    ASSERT_NE(display->numberAnim, nullptr);
    EXPECT_EQ(display->lblDiamond->text, std::to_string(row.start));

    pm->AddDiamonds(row.delta);
    const int end = row.start + row.delta;
    const int64_t from = Now();
    int64_t shownAt = -1;
    bool between = false;
    // The longest expected count is 0.8 s. One that has not ended after a second leaves shownAt at
    // -1 and fails the row.
    while (Now() - from < 1000000) {
      // Steps of 10 ms divide all the expected times evenly, so the comparison below can be exact.
      rt::Engine::Get().Step(10000);
      const std::string& text = display->lblDiamond->text;
      if (text == std::to_string(end)) {
        shownAt = Now() - from;
        break;
      }
      // Remembers whether a number other than the start and the end was seen, such as 1 or 2 on
      // the way from 0 to 3. A display that jumped would fail here.
      between = between || text != std::to_string(row.start);
    }
    EXPECT_EQ(shownAt, row.micros);
    EXPECT_TRUE(between);
  }
}

TEST_F(StoreDialogs, PressingTheBalanceOffersDiamondsAndADestroyedOneStopsListening) {
  DiamondsComponent* display = DiamondsComponent::Create(rt::Engine::Get().Find("Canvas"), rt::ui::kTopLeft, {0, 0});
  Frame();
  auto* bus = TTEventDispatcher::Instance();
  EXPECT_TRUE(bus->HasEventListener(Constant::UpdateDiamonds, display, &DiamondsComponent::OnUpdateDiamonds));
  Click("OnDiamondsClicked");
  EXPECT_EQ(Played("button"), 1);
  auto* lack = Top<LackDiamondsComponent>();
  ASSERT_NE(lack, nullptr);
  // Opened from the balance, the dialog has nothing to run when it closes.
  EXPECT_FALSE(lack->endAction);

  rt::Engine::Get().Destroy(display->node());
  // The listener has to be gone as soon as the node is destroyed, with no frame in between.
  EXPECT_FALSE(bus->HasEventListener(Constant::UpdateDiamonds, display, &DiamondsComponent::OnUpdateDiamonds));
  // A change of balance would call into the destroyed display if it were still registered.
  PlayerMan::Instance()->AddDiamonds(5);
  Frame();
}

TEST_F(StoreDialogs, LackOfDiamondsClosedWithoutAVideoOnlyRunsItsEndAction) {
  // Taken before the dialog opens, so the last check looks for a change in the count and does not
  // depend on where it started.
  const int asked = StoreMan::Instance()->rewardVideoRequests;
  int ends = 0;
  bool openAtEnd = false;
  auto* dlg = LackDiamondsComponent::CreateAndPop([&] {
    ++ends;
    openAtEnd = DialogManager::Instance()->HasDialog();
  });
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->diamondText->text, "+50");
  Click("OnCloseClicked");
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(openAtEnd);  // the end action runs first
  EXPECT_FALSE(DialogManager::Instance()->HasDialog());
  EXPECT_EQ(Played("button"), 1);
  EXPECT_EQ(Diamonds(), 0);
  EXPECT_EQ(StoreMan::Instance()->rewardVideoRequests, asked);
}

TEST_F(StoreDialogs, LackOfDiamondsVideoPaysFiftyThenCloses) {
  StartAds();
  int ends = 0;
  LackDiamondsComponent::CreateAndPop([&] { ++ends; });
  Advance(0.5);

  // Closed early: the dialog stays.
  Click("OnOkClicked");
  EXPECT_EQ(StoreMan::Instance()->lastRewardName, "lack_diamonds");
  Advance(1);
  // The ad is closed after one second, before it counts as watched, so nothing is paid and the
  // player can try again.
  Click("btnAdClose");
  Advance(1);
  ASSERT_NE(Top<LackDiamondsComponent>(), nullptr);
  EXPECT_EQ(Diamonds(), 0);

  // Watched: the reward dialog opens over it; closing that pays with sound and closes both.
  Advance(2);  // the next video loads
  ASSERT_TRUE(AdsManager::Instance()->IsRewardVideoReady());
  Click("OnOkClicked");
  // Long enough for the video to play to its end; the reward dialog then appears without a press
  // on the ad's close button.
  Advance(6);
  auto* reward = Top<GetItemComponent>();
  ASSERT_NE(reward, nullptr);
  EXPECT_EQ(reward->itemImage->sprite->name, "diamond");
  EXPECT_EQ(reward->itemCount->text, "+50");
  EXPECT_EQ(DialogManager::Instance()->dialogStack().size(), 2u);
  // The payment waits for the reward dialog to close, although the video has been watched.
  EXPECT_EQ(Diamonds(), 0);
  AudioPlayer::Instance()->ClearPlayed();
  Click("OnOkClicked");
  EXPECT_EQ(Diamonds(), 50);
  EXPECT_EQ(Played("add_diamonds"), 1);
  // One in total: the attempt that was closed early did not run the end action.
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(DialogManager::Instance()->HasDialog());
}

}  // namespace
