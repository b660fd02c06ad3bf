// The level lists on the real runtime, headless, after the real start-up: locks and board
// miniatures follow the player's progress, skipped marks, where each list opens, paging.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/GamePrepare.h"
#include "app/LoadingScene.h"
#include "config/ConfigMan.h"
#include "flow/GameMan.h"
#include "helpers/AppWorld.h"
#include "home/CorvaleLevelScene.h"
#include "home/CorvaleLevelSceneItem.h"
#include "home/LevelScene.h"
#include "home/StartScene.h"
#include "player/PlayerMan.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Storage.h"
#include "runtime/UIButton.h"
#include "runtime/UIGraphic.h"
#include "runtime/UIRecycleList.h"
#include "runtime/UIScrollView.h"
#include "services/NetworkCheckComponent.h"

namespace {

enum class Style { Scrolling, Paged };

class LevelListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.Open());
    world.Boot();
  }
  void TearDown() override { world.Close(); }

  rt::Engine& engine() { return rt::Engine::Get(); }
  void Open(Style style) {
    rt::Storage::SetInt(LevelScene::kPagedListKey, style == Style::Paged ? 1 : 0);
    engine().LoadScene("LevelScene");
    engine().Advance(0.1);
    ASSERT_EQ(engine().activeScene(), "LevelScene");
  }
  // The button showing the level at this index of the table, or null when none does.
  CorvaleLevelItemComponent* Item(int index) {
    if (auto* list = engine().FindObjectOfType<LevelScene>()) {
      rt::Node* cell = list->listView->CellAt(index);
      return cell ? cell->GetComponent<CorvaleLevelItemComponent>() : nullptr;
    }
    for (auto* item : engine().FindObjectOfType<CorvaleLevelScene>()->levelItems)
      if (item->node()->activeSelf() && item->index() == index) return item;
    return nullptr;
  }
  // A win booked the way the game scene books it.
  void Win(int id) {
    GameMan* gm = GameMan::Instance();
    gm->levelConfig = *ConfigMan::Instance()->GetLevelConfig(id, "a");
    gm->currentLevel = id;
    if (id == PlayerMan::Instance()->GetLevel())
      gm->GameWin();
    else
      gm->GameWinWithReplay();
  }
  // A table of `count` plain 7 x 9 levels in place of the shipped one.
  void Levels(int count) {
    std::vector<LevelConfig>& table = ConfigMan::Instance()->levelConfigs;
    LevelConfig model = table.front();
    table.clear();
    for (int id = 1; id <= count; ++id) {
      table.push_back(model);
      table.back().id = id;
    }
  }

  AppWorld world;
  TempDir& dir = world.dir;
};

struct Look {
  bool locked, preview, skipped;
};
Look LookOf(CorvaleLevelItemComponent* item) {
  return {item->ndLock->activeSelf(), item->ndUnLock->activeSelf() && item->ndLevel->ChildCount() > 0,
          item->ndUnLock->activeSelf() && item->ndSkippedLevel->activeSelf()};
}

TEST_F(LevelListTest, LocksAndMiniaturesFollowProgress) {
  // Locked or not, per level from LV1, for a new player and after one win.
  const std::vector<bool> fresh = {false, true, true}, afterWin = {false, false, true};
  for (const auto* locks : {&fresh, &afterWin}) {
    if (locks == &afterWin) Win(1);
    for (Style style : {Style::Scrolling, Style::Paged}) {
      SCOPED_TRACE(std::string(style == Style::Paged ? "paged" : "scrolling") +
                   (locks == &afterWin ? ", after one win" : ", new player"));
      Open(style);
      for (int index = 0; index < static_cast<int>(locks->size()); ++index) {
        ASSERT_NE(Item(index), nullptr) << index;
        Look look = LookOf(Item(index));
        EXPECT_EQ(look.locked, (*locks)[index]) << "LV" << index + 1;
        EXPECT_EQ(look.preview, !(*locks)[index]) << "LV" << index + 1;
        EXPECT_EQ(Item(index)->lblLevel->text, "LV" + std::to_string(index + 1));
      }
    }
  }
}

TEST_F(LevelListTest, TappingALevelPlaysItUnlessLocked) {
  PlayerMan::Instance()->SetLevel(3);
  for (Style style : {Style::Scrolling, Style::Paged}) {
    SCOPED_TRACE(style == Style::Paged ? "paged" : "scrolling");
    Open(style);
    Item(3)->LevelClicked();  // LV4, locked
    engine().Advance(0.1);
    EXPECT_EQ(engine().activeScene(), "LevelScene");
    Item(1)->node()->GetComponent<rt::UIButton>()->Press();  // LV2
    engine().Advance(0.1);
    EXPECT_EQ(engine().activeScene(), "GameScene");
    EXPECT_EQ(GameMan::Instance()->currentLevel, 2);
  }
}

TEST_F(LevelListTest, SkippedMarkShowsUntilTheLevelIsWon) {
  PlayerMan::Instance()->SetLevel(5);
  PlayerMan::Instance()->AddSkipLevel(2);
  for (Style style : {Style::Scrolling, Style::Paged}) {
    SCOPED_TRACE(style == Style::Paged ? "paged" : "scrolling");
    PlayerMan::Instance()->AddSkipLevel(2);
    Open(style);
    EXPECT_TRUE(LookOf(Item(1)).skipped);
    EXPECT_FALSE(LookOf(Item(0)).skipped);
    EXPECT_FALSE(LookOf(Item(2)).skipped);
    Win(2);
    Open(style);
    EXPECT_FALSE(LookOf(Item(1)).skipped);
    EXPECT_FALSE(LookOf(Item(1)).locked);
  }
}

TEST_F(LevelListTest, PagedListOpensOnTheProgressPage) {
  Levels(100);
  struct Case {
    int progress, page;
  };
  // Progress only grows, so the cases climb.
  for (Case c :
       {Case{1, 0}, Case{8, 0}, Case{9, 1}, Case{16, 1}, Case{17, 2}, Case{100, 12}, Case{101, 12}, Case{250, 12}}) {
    SCOPED_TRACE(c.progress);
    PlayerMan::Instance()->SetLevel(c.progress);
    Open(Style::Paged);
    auto* paged = engine().FindObjectOfType<CorvaleLevelScene>();
    EXPECT_EQ(paged->pageCount, 13);
    EXPECT_EQ(paged->currentPageIndex, c.page);
  }
  // The last page holds levels 97 to 100 and hides the other four buttons.
  auto* paged = engine().FindObjectOfType<CorvaleLevelScene>();
  int shown = 0;
  for (auto* item : paged->levelItems) shown += item->node()->activeSelf();
  EXPECT_EQ(shown, 4);
  EXPECT_EQ(Item(96)->lblLevel->text, "LV97");
  EXPECT_FALSE(paged->rightButton->interactable);
  EXPECT_TRUE(paged->leftButton->interactable);
}

TEST_F(LevelListTest, PagedArrowsTurnPagesWithinTheEnds) {
  Levels(20);
  Open(Style::Paged);
  auto* paged = engine().FindObjectOfType<CorvaleLevelScene>();
  ASSERT_EQ(paged->pageCount, 3);
  EXPECT_FALSE(paged->leftButton->interactable);
  struct Step {
    void (CorvaleLevelScene::*press)();
    int page;
    bool left, right;
  };
  for (Step s :
       {Step{&CorvaleLevelScene::RightClicked, 1, true, true}, Step{&CorvaleLevelScene::RightClicked, 2, true, false},
        Step{&CorvaleLevelScene::RightClicked, 2, true, false}, Step{&CorvaleLevelScene::LeftClicked, 1, true, true}}) {
    (paged->*s.press)();
    EXPECT_EQ(paged->currentPageIndex, s.page);
    EXPECT_EQ(paged->leftButton->interactable, s.left);
    EXPECT_EQ(paged->rightButton->interactable, s.right);
  }
  EXPECT_EQ(Item(8)->lblLevel->text, "LV9");  // the first button of page 1
}

// The mouse wheel over a list: the scrolling one moves a step a notch, within its ends; the paged
// one turns a page a notch; neither moves under a dialog.
TEST_F(LevelListTest, TheWheelScrollsTheListAndTurnsItsPages) {
  Levels(40);
  auto wheel = [&](float notches) {
    rt::Engine& e = engine();
    e.input().Wheel({e.ScreenWidth() / 2.0f, e.ScreenHeight() / 2.0f}, {0, notches});
    e.Step(16667);
  };
  Open(Style::Scrolling);
  rt::UIScrollView* scroll = engine().FindObjectOfType<LevelScene>()->listView->scrollView();
  auto top = [&] { return scroll->content->localPosition.y; };
  const float start = top();
  wheel(-2);
  EXPECT_FLOAT_EQ(top(), start + 2 * scroll->wheelStep);
  wheel(1);
  EXPECT_FLOAT_EQ(top(), start + scroll->wheelStep);
  wheel(50);
  EXPECT_FLOAT_EQ(top(), start) << "no further than the top";
  StartScene::OpenSettings();
  engine().Advance(0.3);
  wheel(-2);
  EXPECT_FLOAT_EQ(top(), start) << "the settings dialog is over the list";

  Open(Style::Paged);
  auto* paged = engine().FindObjectOfType<CorvaleLevelScene>();
  ASSERT_EQ(paged->pageCount, 5);
  for (auto [notches, page] : {std::pair{-1.0f, 1}, {-1.0f, 2}, {0.4f, 2}, {0.7f, 1}, {3.0f, 0}, {1.0f, 0}}) {
    wheel(notches);
    EXPECT_EQ(paged->currentPageIndex, page) << "after " << notches;
  }
}

TEST_F(LevelListTest, ScrollingListOpensFourRowsAboveTheProgressLevel) {
  Levels(100);
  struct Case {
    int progress, top;  // the first item whose row starts the view
  };
  for (Case c : {Case{1, 0}, Case{5, 0}, Case{6, 0}, Case{30, 24}, Case{31, 26}}) {
    SCOPED_TRACE(c.progress);
    PlayerMan::Instance()->SetLevel(c.progress);
    Open(Style::Scrolling);
    EXPECT_EQ(LevelScene::FirstShownIndex(c.progress), std::max(0, c.progress - 5));
    rt::UIRecycleList* list = engine().FindObjectOfType<LevelScene>()->listView;
    EXPECT_NE(list->CellAt(c.top), nullptr);
    if (c.top > 0) {
      EXPECT_EQ(list->CellAt(c.top - 1), nullptr) << "the row above is out of view";
    } else {
      EXPECT_FLOAT_EQ(list->scrollView()->verticalNormalizedPosition(), 1);
    }
  }
}

// A miniature shows the cells the level uses with a cell of floor around them, centred and as
// large as the button allows.
TEST_F(LevelListTest, MiniaturesFrameThePartOfTheBoardInUse) {
  std::vector<LevelConfig>& table = ConfigMan::Instance()->levelConfigs;
  LevelConfig level = table.front();
  level.width = level.height = 24;
  level.bricks = {BrickConfig{2, 2, 1, 0}, BrickConfig{4, 3, 2, 0}};  // a sheep and a wolf
  table = {level};
  Open(Style::Paged);
  CorvaleLevelItemComponent* item = Item(0);
  ASSERT_NE(item, nullptr);
  rt::Node* floor = item->ndLevel->Find("floor");
  ASSERT_NE(floor, nullptr);
  EXPECT_EQ(floor->ChildCount(), 5 * 4);  // columns 1 to 5, rows 1 to 4
  const float cell = CorvaleLevelItemComponent::kPreviewHeight / 24;
  const rt::Vec2 room = CorvaleLevelItemComponent::kBoardRoom;
  EXPECT_FLOAT_EQ(item->ndLevel->localScale.x, std::min(room.y / (4 * cell), room.x / (5 * cell)));
  // The middle of the used cells sits in the middle of the button.
  rt::Vec3 first = floor->ChildAt(0)->localPosition + floor->localPosition;
  rt::Vec3 last = floor->ChildAt(floor->ChildCount() - 1)->localPosition + floor->localPosition;
  EXPECT_NEAR(first.x + last.x, 0, 1e-3);
  EXPECT_NEAR(first.y + last.y, 0, 1e-3);
}

}  // namespace
