// Drawing stakes, the "No Stakes!" tip, undo with its video, and the ghost hints.
#include <gtest/gtest.h>

#include "BoardTestKit.h"
#include "player/PlayerMan.h"
#include "player/StoreMan.h"
#include "runtime/EventSystem.h"
#include "runtime/Input.h"
#include "runtime/SpriteRenderer.h"
#include "runtime/UIBuild.h"
#include "runtime/UIButton.h"
#include "runtime/UIGraphic.h"
#include "runtime/UITransform.h"
#include "services/AudioPlayer.h"
#include "services/DialogManager.h"
#include "services/TipsComponent.h"

namespace {
using namespace boardkit;

// Plays the board through simulated strokes and taps and checks how stakes are placed, counted,
// undone and hinted. A test loads a level into the scene, sends input through World, then compares
// the grid in elementMap with the counters and labels of the stakes part. Its hintList holds the
// player's placements in order, which undo consumes from the back. The video result is switched
// through StoreMan, and unlocks are expected to survive a reload of the level. This helper tells a
// stake from a free cell, which is null in the grid, and from other elements.
bool HasStake(WormGameScene* s, int x, int y) {
  ElementView* v = s->board.elementMap[x][y];
  return v && v->type() == WormType::Wood;
}

class Stake : public ::testing::Test {
 protected:
  // Videos pay out unless a test switches this off, so a result left behind by an earlier test has
  // no effect.
  void SetUp() override { StoreMan::Instance()->rewardVideoResult = true; }
  World w;
};

TEST_F(Stake, AStrokePlacesUntilTheAllowanceIsUsedThenTipsOncePerSecond) {
  WormGameScene* s = w.Load(Level({B(kSheep, 20, 20)}, 3));
  World::Advance(1.2);  // the tip's clock starts at 0 with the scene
  // The tip counter is static and carries over between scenes, so the tests compare against a
  // starting value.
  int tips = TipsComponent::popCount;
  AudioPlayer::Instance()->ClearPlayed();
  World::Stroke({{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}});
  EXPECT_TRUE(HasStake(s, 2, 5) && HasStake(s, 3, 5) && HasStake(s, 4, 5));
  EXPECT_FALSE(HasStake(s, 5, 5) || HasStake(s, 6, 5));
  EXPECT_EQ(s->stakes.woodCount, 0);
  EXPECT_EQ(s->stakes.lblWoodNormalCount->text, "X0");
  // Five free cells were reached after the allowance of 3 ran out, but within one second they
  // bring a single tip and a single sound.
  EXPECT_EQ(TipsComponent::popCount, tips + 1);
  EXPECT_EQ(TipsComponent::lastTips, "No Stakes!");
  EXPECT_EQ(AudioPlayer::Instance()->CountPlayed("stop"), 1);
  EXPECT_EQ(s->stakes.hintList, (std::vector<BrickPos>{{2, 5}, {3, 5}, {4, 5}}));

  // A second of drawing time later, reaching for another free cell tips again.
  World::Advance(1.0);
  World::Tap({9, 9});
  EXPECT_EQ(TipsComponent::popCount, tips + 2);

  // Time with a dialog open is not drawing time.
  rt::Node* dlg = rt::Engine::Get().CreateNode("dlg");
  DialogManager::Instance()->Popup(dlg, DialogOptions{{"withoutAnim", "true"}});
  float before = s->stakes.elpasedTime;
  World::Advance(2.0);
  // Exact equality is intended: the clock must not move at all while the dialog is open.
  EXPECT_EQ(s->stakes.elpasedTime, before);
  DialogManager::Instance()->Close(dlg);
  World::Advance(0.5);
  // Only 0.5 s of drawing time has passed since the last tip. Had the 2 s under the dialog
  // counted, this tap would bring another one.
  World::Tap({10, 10});
  EXPECT_EQ(TipsComponent::popCount, tips + 2);
}

// The lift of the finger lands on the stake just placed; that is no attempt to place another.
TEST_F(Stake, TheLastStakeBringsNoTipOnlyAnotherFreeCellDoes) {
  for (int id : {1, kFixtureId}) {  // level 1 plays with the guide
    SCOPED_TRACE(id);
    LevelConfig level = Level({B(kSheep, 12, 12), B(kGrass, 6, 6)}, 2, 20, 20);
    level.id = id;
    level.points = std::vector<BrickPos>{{4, 4}, {5, 4}};
    WormGameScene* s = w.Load(level);
    // Gets past the first second, in which no tip appears anyway; otherwise the checks for no tip
    // would prove nothing.
    World::Advance(1.2);
    int tips = TipsComponent::popCount;
    AudioPlayer::Instance()->ClearPlayed();
    World::Tap({4, 4});
    World::Tap({5, 4});
    // The allowance is now 0, but this stroke and the taps after it reach no free cell, so none of
    // them counts as an attempt to place a stake.
    World::Stroke({{5, 4}, {4, 4}});  // over its own stakes
    World::Tap({6, 6});               // grass
    World::Tap({12, 12});             // the sheep
    World::Tap({21, 21});             // off the level
    EXPECT_EQ(s->stakes.woodCount, 0);
    EXPECT_EQ(TipsComponent::popCount, tips);
    EXPECT_EQ(AudioPlayer::Instance()->CountPlayed("stop"), 0);

    // Starts on an own stake, then reaches two free cells. The first brings the tip and the second
    // falls within the same second, so the count rises by one.
    World::Stroke({{5, 4}, {6, 4}, {7, 4}});
    EXPECT_EQ(TipsComponent::popCount, tips + 1);
    EXPECT_EQ(TipsComponent::lastTips, "No Stakes!");
    EXPECT_EQ(AudioPlayer::Instance()->CountPlayed("stop"), 1);
    EXPECT_EQ(s->stakes.hintList, (std::vector<BrickPos>{{4, 4}, {5, 4}}));
  }
}

TEST_F(Stake, NoTipInTheFirstSecondOfDrawing) {
  // An allowance of 0 makes the very first tap an attempt without stakes, and no time is advanced
  // before it, so only the clock holds the tip back.
  WormGameScene* s = w.Load(Level({B(kSheep, 20, 20)}, 0));
  int tips = TipsComponent::popCount;
  World::Tap({4, 4});
  EXPECT_EQ(TipsComponent::popCount, tips);
  EXPECT_FALSE(HasStake(s, 4, 4));
}

TEST_F(Stake, OnlyFreeCellsUnderTheFingerGetStakes) {
  WormGameScene* s = w.Load(Level(
      {B(kGrass, 3, 5), B(kSheep, 4, 5), B(kStone, 5, 5), B(kHole, 6, 5), B(kRiverV3, 20, 12), B(kRaft, 20, 11)}, 20));
  World::Stroke({{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {20, 11}});
  // Only the first and last cells of row 5 are free. The occupied cells are skipped without ending
  // the stroke, and the raft cell is refused as well.
  EXPECT_EQ(s->stakes.hintList, (std::vector<BrickPos>{{2, 5}, {7, 5}}));
  EXPECT_EQ(s->board.elementMap[3][5]->type(), WormType::Grass);
  EXPECT_EQ(s->board.elementMap[20][11]->type(), WormType::Raft);

  // A fast stroke: only the cells under the finger in each frame.
  World::Stroke({{2, 10}, {9, 10}, {9, 14}});
  // The finger jumps from x = 2 to x = 9 between frames, and the cells in between are not filled
  // in.
  for (int x = 3; x <= 8; ++x) EXPECT_FALSE(HasStake(s, x, 10)) << x;
  EXPECT_TRUE(HasStake(s, 2, 10) && HasStake(s, 9, 10) && HasStake(s, 9, 14));

  // Off the level, over a UI control, or once Run is pressed: nothing.
  WormGameScene* small = w.Load(Level({B(kSheep, 1, 1)}, 20, 24, 12));
  World::Tap({5, 12});
  EXPECT_TRUE(small->stakes.hintList.empty());
  rt::UIImage* cover = rt::ui::Solid(rt::Engine::Get().Find("Canvas"), "cover", rt::Color(0, 0, 0, 0.1f),
                                     rt::ui::kCenter, {0, 0}, {720, 1280});
  World::Tap({5, 5});
  EXPECT_TRUE(small->stakes.hintList.empty());
  // The same tap works once the cover is gone, which shows that the cover blocked it and not the
  // cell.
  rt::Engine::Get().Destroy(cover->node());
  World::Tap({5, 5});
  EXPECT_EQ(small->stakes.hintList.size(), 1u);
  small->run.OnRunClicked();
  World::Tap({6, 5});
  EXPECT_EQ(small->stakes.hintList.size(), 1u);
}

TEST_F(Stake, UndoTakesBackPlacementsButNeverTheLevelsOwnStakes) {
  WormGameScene* s = w.Load(Level({B(kSheep, 20, 20), B(kWood, 1, 1)}, 2));
  EXPECT_FALSE(s->stakes.btnUndo->interactable);
  World::Tap({4, 4});
  World::Tap({5, 4});
  EXPECT_TRUE(s->stakes.btnUndo->interactable);
  EXPECT_EQ(s->stakes.lblUndoCount->text, "5");
  // Undo takes the latest placement first: (5, 4) goes, (4, 4) stays, and the stake returns to the
  // allowance.
  s->stakes.OnUndoClicked();
  EXPECT_EQ(s->stakes.lblWoodNormalCount->text, "X1");
  EXPECT_EQ(s->board.elementMap[5][4], nullptr);
  EXPECT_TRUE(HasStake(s, 4, 4));
  EXPECT_EQ(s->stakes.lblUndoCount->text, "4");
  s->stakes.OnUndoClicked();
  // A click on an empty list must not use up a free undo, so the count stays at 2.
  s->stakes.OnUndoClicked();  // nothing left to undo
  EXPECT_EQ(s->stakes.undoCount, 2);
  EXPECT_FALSE(s->stakes.btnUndo->interactable);
  EXPECT_TRUE(HasStake(s, 1, 1));
  EXPECT_EQ(s->board.GetElementList(WormType::Wood).size(), 1u);
  // Removing goes only through undo, and only for placed stakes.
  s->stakes.RemoveBrick({1, 1}, false);
  EXPECT_TRUE(HasStake(s, 1, 1));
  EXPECT_EQ(s->stakes.woodCount, 2);
}

TEST_F(Stake, FiveFreeUndosThenTheVideoUnlocksUndoForTheLevel) {
  WormGameScene* s = w.Load(Level({B(kSheep, 20, 20)}, 10));
  for (int i = 0; i < 7; ++i) World::Tap({2 + i, 3});
  // Seven stakes stand at x = 2 to 8. Five undos remove 8 down to 4, leaving x = 2 and 3 for the
  // steps that involve the video.
  for (int i = 0; i < 5; ++i) s->stakes.OnUndoClicked();
  EXPECT_EQ(s->stakes.undoCount, 5);
  EXPECT_TRUE(s->stakes.sprUndoWatchAds->activeSelf());
  EXPECT_FALSE(s->stakes.ndUndoCount->activeSelf());

  // A video that does not pay out changes nothing.
  StoreMan::Instance()->rewardVideoResult = false;
  int asked = StoreMan::Instance()->rewardVideoRequests;
  s->stakes.OnUndoClicked();
  EXPECT_EQ(StoreMan::Instance()->rewardVideoRequests, asked + 1);
  EXPECT_EQ(StoreMan::Instance()->lastRewardName, "undo");
  EXPECT_EQ(s->stakes.undoCount, 5);
  EXPECT_TRUE(HasStake(s, 3, 3));
  EXPECT_FALSE(PlayerMan::Instance()->IsItemUse(ItemType::STEP_BACK, false, kFixtureId));

  StoreMan::Instance()->rewardVideoResult = true;
  // The click that earns the unlock also performs the undo, so the player need not press again.
  s->stakes.OnUndoClicked();
  EXPECT_FALSE(HasStake(s, 3, 3));
  EXPECT_TRUE(PlayerMan::Instance()->IsItemUse(ItemType::STEP_BACK, false, kFixtureId));
  EXPECT_FALSE(s->stakes.sprUndoWatchAds->activeSelf());
  EXPECT_FALSE(s->stakes.ndUndoCount->activeSelf());
  s->stakes.OnUndoClicked();
  EXPECT_FALSE(HasStake(s, 2, 3));
  // The count keeps rising past the five free ones; with the unlock recorded for this level it no
  // longer limits anything.
  EXPECT_EQ(s->stakes.undoCount, 7);

  // The next play starts with an empty undo list and unlimited undo.
  s = w.Reload();
  EXPECT_EQ(s->stakes.undoCount, 0);
  EXPECT_FALSE(s->stakes.btnUndo->interactable);
  EXPECT_FALSE(s->stakes.ndUndoCount->activeSelf());
  asked = StoreMan::Instance()->rewardVideoRequests;
  for (int i = 0; i < 7; ++i) World::Tap({2 + i, 3});
  for (int i = 0; i < 7; ++i) s->stakes.OnUndoClicked();
  EXPECT_TRUE(s->stakes.hintList.empty());
  EXPECT_EQ(StoreMan::Instance()->rewardVideoRequests, asked);
}

TEST_F(Stake, HintGhostsAfterTheVideoGoWithTheFirstStake) {
  LevelConfig level = Level({B(kSheep, 20, 20)}, 3);
  level.points = std::vector<BrickPos>{{4, 4}, {5, 4}, {6, 4}};
  WormGameScene* s = w.Load(level);
  EXPECT_EQ(s->stakes.ndHintView->ChildCount(), 0);
  rt::Node* videoMark = s->stakes.ndHintButton->Find("video");
  ASSERT_NE(videoMark, nullptr);
  EXPECT_TRUE(videoMark->activeSelf());

  StoreMan::Instance()->rewardVideoResult = false;
  s->stakes.OnHintClicked();
  EXPECT_EQ(s->stakes.ndHintView->ChildCount(), 0);
  EXPECT_EQ(StoreMan::Instance()->lastRewardName, "hint");

  StoreMan::Instance()->rewardVideoResult = true;
  s->stakes.OnHintClicked();
  ASSERT_EQ(s->stakes.ndHintView->ChildCount(), 3);
  EXPECT_FALSE(videoMark->activeSelf());
  // Ghosts follow the order of the level's points, so child 1 is the second point, (5, 4).
  ElementView* ghost = s->stakes.ndHintView->ChildAt(1)->GetComponent<ElementView>();
  EXPECT_EQ(ghost->brickPos, (BrickPos{5, 4}));
  EXPECT_EQ(ghost->sprite->sprite->name, "element_wood_ghost");
  EXPECT_EQ(ghost->sprite->sortingOrder, -22);
  EXPECT_EQ(s->board.elementMap[5][4], nullptr);  // in no grid
  int asked = StoreMan::Instance()->rewardVideoRequests;
  s->stakes.OnHintClicked();  // shown already: nothing
  EXPECT_EQ(StoreMan::Instance()->rewardVideoRequests, asked);
  EXPECT_EQ(s->stakes.ndHintView->ChildCount(), 3);

  // This cell is not one of the hinted ones: placing a stake anywhere clears all the ghosts.
  World::Tap({10, 10});
  EXPECT_EQ(s->stakes.ndHintView->ChildCount(), 0);
  EXPECT_FALSE(s->stakes.ndHintButton->activeSelf());

  // The next play shows them from the start.
  s = w.Reload();
  EXPECT_EQ(s->stakes.ndHintView->ChildCount(), 3);
  EXPECT_TRUE(s->stakes.ndHintButton->activeSelf());
  // The mark is looked up again because the earlier pointer belongs to the scene that was
  // replaced.
  EXPECT_FALSE(s->stakes.ndHintButton->Find("video")->activeSelf());
}

TEST_F(Stake, TryLevelsCountPlacedStakesWithoutLimit) {
  LevelConfig level = Level({B(kSheep, 20, 20)}, 1);
  level.points = std::vector<BrickPos>{{7, 7}};
  WormGameScene* s = w.Load(level, true);
  EXPECT_TRUE(s->ndEditor->activeSelf());
  EXPECT_FALSE(s->ndNormal->activeSelf());
  EXPECT_EQ(s->stakes.lblWoodEditorCount->text, "Wood Count: X0");
  EXPECT_EQ(s->stakes.ndHintView->ChildCount(), 1);  // try levels show their solution
  // Four stakes go down although the allowance is 1; in a try level the label counts upwards from
  // X0 instead of showing what is left.
  World::Stroke({{1, 2}, {2, 2}, {3, 2}, {4, 2}});
  EXPECT_EQ(s->stakes.lblWoodEditorCount->text, "Wood Count: X4");
  EXPECT_EQ(s->stakes.hintList.size(), 4u);

  // Winning a try level makes the placed stakes its solution.
  s->run.OnRunClicked();
  World::Advance(1.0);
  EXPECT_EQ(s->gameStep, GameStep::Win);
  // The points began as the single cell (7, 7). After the win they equal the four cells drawn
  // above, in the order they were placed.
  EXPECT_EQ(GameMan::Instance()->levelConfig.points, s->stakes.hintList);
}

}  // namespace
