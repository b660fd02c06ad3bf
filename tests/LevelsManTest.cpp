/*
 * Builds previews of small hand-written levels through LevelsMan and checks where each element
 * lands, at what scale and with which picture. The fixture swaps the element table for four
 * in-memory kinds, so the expected sizes and offsets come from the JSON in SetUp. A test passes
 * bricks through Level() to CreateLevel, then reads the preview's children and the sizes left in
 * LevelsMan.
 */
#include "board/LevelsMan.h"

#include <gtest/gtest.h>

#include "board/ElementView.h"
#include "config/ConfigMan.h"
#include "helpers/MemoryTables.h"
#include "runtime/Engine.h"
#include "runtime/UIBuild.h"

namespace {

class LevelsManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::Engine::Create(rt::EngineOptions{});
    ASSERT_TRUE(UseMemoryTables({{ConfigMan::WORM_DETAIL_CONFIGS, R"([
          {"id": 1, "type": 1, "levelImage": "element_sheep1_1"},
          {"id": 26, "type": 6, "levelImage": "element_grass2", "width": 2, "height": 2, "offset": [-0.5, -0.5]},
          {"id": 13, "type": 4, "levelImage": "element_river_h4", "width": 4, "offset": [-0.5, 0]},
          {"id": 40, "type": 3, "levelImage": "element_wood", "offset": [0.5]}])"}}));
    parent = rt::ui::Rect(rt::ui::MakeCanvas("Canvas"), "list", rt::ui::kCenter, {30, 40}, {300, 300});
  }
  void TearDown() override { rt::Engine::Shutdown(); }

  static LevelConfig Level(int width, int height, std::vector<BrickConfig> bricks) {
    LevelConfig c;
    c.id = 7;
    c.width = width;
    c.height = height;
    c.bricks = std::move(bricks);
    return c;
  }

  rt::Node* parent = nullptr;
};

TEST_F(LevelsManTest, PreviewCellsScaleAndElementPositions) {
  LevelsMan* levels = LevelsMan::Instance();
  // A brick is column, row, kind and a mirror flag. Kind 999 comes last, so the five children that
  // remain still match level.bricks by index.
  LevelConfig level =
      Level(24, 24, {{0, 0, 1, 0}, {5, 10, 26, 0}, {23, 23, 1, 0}, {8, 3, 13, 0}, {2, 2, 40, 0}, {4, 4, 999, 0}});
  rt::Node* preview = levels->CreateLevel(level, 240, parent);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->name, "level_7");
  EXPECT_EQ(preview->parent(), parent);
  EXPECT_EQ(preview->localPosition, (rt::Vec3{0, 0, 0}));
  EXPECT_EQ(preview->localScale, (rt::Vec3{1, 1, 1}));
  EXPECT_NE(preview->GetComponent<rt::RectTransform>(), nullptr);
  // 240 units over 24 cells give a cell of 10. Pictures are laid out at 48 units a cell, hence the
  // scale of 10 / 48.
  EXPECT_FLOAT_EQ(levels->gridSize.x, 10);
  EXPECT_FLOAT_EQ(levels->elementScale, 10.0f / 48);

  // The unknown kind 999 is left out.
  ASSERT_EQ(preview->ChildCount(), 5);
  struct Want {
    float x, y;
    const char* picture;
    rt::Vec2 size;
  };
  // x is (column + 0.5 - 12) * 10 and y is (row - 0.5 - 12) * 10. Column 5, row 10 give -65 and
  // -25; the offset of -0.5 cells takes another 5 from both, giving -70 and -30.
  const Want want[] = {
      {-115, -125, "element_sheep1_1", {48, 48}},
      {-70, -30, "element_grass2", {96, 96}},  // 2 x 2: half a cell left and down
      {115, 105, "element_sheep1_1", {48, 48}},
      {-40, -95, "element_river_h4", {192, 48}},  // 4 x 1: half a cell left
      {-95, -105, "element_wood", {48, 48}},      // an offset of one entry is not used
  };
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    rt::Node* item = preview->ChildAt(i);
    EXPECT_NEAR(item->localPosition.x, want[i].x, 1e-4);
    EXPECT_NEAR(item->localPosition.y, want[i].y, 1e-4);
    EXPECT_FLOAT_EQ(item->localScale.x, 10.0f / 48);
    EXPECT_FLOAT_EQ(item->localScale.y, 10.0f / 48);
    auto* view = item->GetComponent<ElementView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->brickConfig, level.bricks[i]);
    ASSERT_NE(view->image, nullptr);
    ASSERT_NE(view->image->sprite, nullptr);
    EXPECT_EQ(view->image->sprite->name, want[i].picture);
    EXPECT_EQ(view->image->node()->GetComponent<rt::RectTransform>()->sizeDelta, want[i].size);
  }
}

TEST_F(LevelsManTest, NarrowLevelKeepsHeightAndMirroringLeavesThePosition) {
  LevelsMan* levels = LevelsMan::Instance();
  rt::Node* preview = levels->CreateLevel(Level(12, 24, {{0, 0, 1, 1}}), 240, parent);
  // The size passed in bounds the longer side: 24 rows fill 240, and 12 columns of 10 take 120.
  // Column 0 is then centred at (0.5 - 6) * 10 = -55.
  EXPECT_EQ(levels->maxSize, (rt::Vec2{120, 240}));
  ASSERT_EQ(preview->ChildCount(), 1);
  rt::Node* item = preview->ChildAt(0);
  EXPECT_NEAR(item->localPosition.x, -55, 1e-4);
  EXPECT_NEAR(item->localPosition.y, -125, 1e-4);
  // The flip sits on the image's node, below the item, which is why the item's own position is
  // unaffected.
  EXPECT_EQ(item->GetComponent<ElementView>()->image->node()->localScale.x, -1);

  // A later preview uses its own cell size.
  rt::Node* small = levels->CreateLevel(Level(10, 10, {{9, 9, 1, 0}}), 100, parent);
  // The centre follows the new level's 10 cells: (9.5 - 5) * 10 = 45 and (8.5 - 5) * 10 = 35.
  EXPECT_NEAR(small->ChildAt(0)->localPosition.x, 45, 1e-4);
  EXPECT_NEAR(small->ChildAt(0)->localPosition.y, 35, 1e-4);
  EXPECT_FLOAT_EQ(small->ChildAt(0)->localScale.x, 10.0f / 48);
}

}  // namespace
