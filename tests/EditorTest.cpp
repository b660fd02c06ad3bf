// The design tool: painting and undo on the editor board, the fields, load and next, and a test
// play that gives the level its hint; all through the real scenes, driven as a designer would.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "config/ConfigMan.h"
#include "editor/EditorBoard.h"
#include "editor/EditorPalette.h"
#include "editor/EditorScene.h"
#include "flow/GameMan.h"
#include "helpers/AppWorld.h"
#include "runtime/InputScript.h"
#include "runtime/UIGraphic.h"
#include "runtime/UIInputField.h"
#include "services/DialogManager.h"

namespace {

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.Open());
    ASSERT_TRUE(GameApp::Start({"EditorScene", 0}));
    rt::Engine::Get().Advance(0.2);
    scene = rt::Engine::Get().FindObjectOfType<EditorScene>();
    ASSERT_NE(scene, nullptr);
  }
  void TearDown() override { world.Close(); }

  // Runs script lines; the test fails with the script's message when one does not go through.
  static void Script(const std::vector<std::string>& lines) {
    rt::InputScript::Result r = rt::InputScript::Run(lines);
    ASSERT_EQ(r.exitCode, 0) << r.message;
  }
  EditorBoard& board() { return *scene->board; }
  int CountAt(int x, int y) {
    int n = 0;
    for (const BrickConfig& b : board().bricksList) n += b.x == x && b.y == y;
    return n;
  }

  AppWorld world;
  EditorScene* scene = nullptr;
};

TEST_F(EditorTest, DragPaintsEveryCellItCrossesAndEachUndoTakesOneBack) {
  Script({"pick sheep", "drag 2 3 3 3 4 3 5 3 6 3"});
  ASSERT_EQ(board().bricksList.size(), 5u);
  EXPECT_EQ(board().undoList.size(), 5u);
  for (int x = 2; x <= 6; ++x) EXPECT_EQ(CountAt(x, 3), 1) << x;
  EXPECT_EQ(board().brickViews.size(), 5u);
  for (int i = 0; i < 5; ++i) Script({"click OnUndoClicked"});
  EXPECT_TRUE(board().bricksList.empty());
  EXPECT_TRUE(board().brickViews.empty());
  // Touches on the controls and off the board paint nothing.
  Script({"click OnUndoClicked", "click EditorBrick"});
  EXPECT_TRUE(board().bricksList.empty());
}

TEST_F(EditorTest, ReplaceOverlapAndTheSameElementAgain) {
  Script({"pick wolf", "cell 4 4", "pick sheep", "cell 4 4"});
  ASSERT_EQ(board().bricksList.size(), 1u);
  EXPECT_EQ(board().bricksList[0].id, 1);
  // The same element again changes and records nothing.
  Script({"cell 4 4"});
  EXPECT_EQ(board().undoList.size(), 3u);  // wolf added, wolf removed, sheep added
  // An overlap element goes beside the one there, at 60 % opacity.
  Script({"pick bridge_h", "cell 4 4"});
  ASSERT_EQ(board().bricksList.size(), 2u);
  EXPECT_FLOAT_EQ(board().brickViews[1]->GetComponent<rt::UIImage>()->color.a, 0.6f);
  EXPECT_FLOAT_EQ(board().brickViews[0]->GetComponent<rt::UIImage>()->color.a, 1.0f);
  // Undo takes the bridge, then the sheep, then puts the wolf back, whatever is selected now.
  Script({"click OnUndoClicked", "click OnUndoClicked"});
  EXPECT_TRUE(board().bricksList.empty());
  Script({"click OnUndoClicked"});
  ASSERT_EQ(board().bricksList.size(), 1u);
  EXPECT_EQ(board().bricksList[0].id, 2);
  // The mirror switch marks what is painted; a pick resets it.
  Script({"pick stone", "click OnFlipClicked", "cell 9 9", "pick stone", "cell 10 9"});
  EXPECT_EQ(board().bricksList[1].f, 1);
  EXPECT_EQ(board().bricksList[2].f, 0);
  EXPECT_LT(board().brickViews[1]->localScale.x, 0);
}

TEST_F(EditorTest, AnElementThatWouldReachOffTheBoardIsNotPainted) {
  Script({"pick grass3", "cell 0 5", "cell 23 23", "cell 1 1"});
  ASSERT_EQ(board().bricksList.size(), 1u);
  EXPECT_EQ(board().bricksList[0].x, 1);
}

TEST_F(EditorTest, WoodCountField) {
  const std::pair<const char*, int> cases[] = {{"0", 1}, {"1", 1}, {"abc", 1}, {"", 1}, {"5", 5}, {"12", 12}};
  for (const auto& [text, wood] : cases) {
    scene->woodField->SetText(text);
    EXPECT_EQ(scene->CreateLevelConfig().woodCount, wood) << text;
  }
}

TEST_F(EditorTest, LoadAndNextStayWithinTheTable) {
  ConfigMan* cm = ConfigMan::Instance();
  const int last = static_cast<int>(cm->GetLevelConfigs("a").size());
  Script({"type levelField 7", "click OnLoadClicked"});
  const LevelConfig* seven = cm->GetLevelConfig(7, "a");
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(board().bricksList, seven->bricks);
  EXPECT_EQ(scene->woodField->text(), std::to_string(seven->woodCount));

  // 0 and below do nothing.
  for (const char* n : {"0", "-3"}) {
    Script({std::string("type levelField ") + n, "click OnLoadClicked"});
    EXPECT_EQ(board().bricksList, seven->bricks) << n;
  }
  Script({"type levelField 7", "click OnNextClicked"});
  EXPECT_EQ(scene->levelField->text(), "8");
  EXPECT_EQ(board().bricksList, cm->GetLevelConfig(8, "a")->bricks);
  EXPECT_EQ(scene->CreateLevelConfig().id, 8);

  // Past the table: an empty board that keeps the number as the save id.
  Script({"type levelField " + std::to_string(last + 5), "click OnLoadClicked"});
  EXPECT_TRUE(board().bricksList.empty());
  EXPECT_EQ(scene->CreateLevelConfig().id, last + 5);
  Script(
      {"type levelField 7", "click OnLoadClicked", "type levelField " + std::to_string(last), "click OnNextClicked"});
  EXPECT_TRUE(board().bricksList.empty());
  EXPECT_EQ(scene->levelField->text(), std::to_string(last + 1));
}

TEST_F(EditorTest, ClearAsksFirstAndDropsTheHint) {
  Script({"type levelField 1", "click OnLoadClicked"});
  ASSERT_FALSE(board().bricksList.empty());
  ASSERT_EQ(scene->lblHint->text.rfind("Have Hint, Length:", 0), 0u);
  Script({"click OnClearClicked", "wait 0.5", "click OnNoClicked", "wait 0.5"});
  EXPECT_FALSE(board().bricksList.empty());
  Script({"click OnClearClicked", "wait 0.5", "click OnYesClicked", "wait 0.5"});
  EXPECT_TRUE(board().bricksList.empty());
  EXPECT_EQ(scene->lblHint->text, "No Hint");
  EXPECT_EQ(scene->lblHint->color, rt::Color(1, 0, 0, 1));
  EXPECT_FALSE(scene->CreateLevelConfig().points->size());
  // Nothing to clear: no question.
  Script({"click OnClearClicked"});
  EXPECT_FALSE(DialogManager::Instance()->HasDialog());
}

TEST_F(EditorTest, AWonTestPlayGivesTheLevelItsHint) {
  // Level 2's board without its hint, tried with its own solution.
  Script({"type levelField 2", "click OnLoadClicked"});
  const LevelConfig* two = ConfigMan::Instance()->GetLevelConfig(2, "a");
  ASSERT_TRUE(two && two->points && !two->points->empty());
  scene->points.clear();
  std::vector<std::string> play = {"click OnTryClicked", "wait 0.5", "expect-scene GameScene"};
  for (const BrickPos& p : *two->points) play.push_back("cell " + std::to_string(p.x) + " " + std::to_string(p.y));
  for (const char* line : {"click btnRun", "wait 15", "click OnCloseClicked", "wait 0.5", "click BackClicked",
                           "wait 0.5", "expect-scene EditorScene"})
    play.push_back(line);
  Script(play);
  scene = rt::Engine::Get().FindObjectOfType<EditorScene>();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->lblHint->text, "Have Hint, Length:" + std::to_string(two->points->size()));
  EXPECT_EQ(scene->CreateLevelConfig().points, two->points);
  EXPECT_EQ(scene->board->bricksList, two->bricks);
}

}  // namespace
