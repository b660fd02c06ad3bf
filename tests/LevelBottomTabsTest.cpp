// The tab bar over a strip of pages: where buttons, names, separators, pages and the highlight
// stand for the selected tab, and what a tap changes.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "flow/LevelBottomTabs.h"
#include "helpers/FreshWorld.h"
#include "runtime/Engine.h"
#include "runtime/InputScript.h"
#include "runtime/Node.h"
#include "services/AudioPlayer.h"

namespace {

// Five tabs on a bar 720 wide, over pages of the same width. `changes` records what the bar
// reports, in order, so a test can tell a real change from a mere tap.
class LevelBottomTabsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.Open());
    LoadCanvasScene("Tabs");
    rt::Node* canvas = rt::Engine::Get().Find("Canvas");
    rt::Node* pages = rt::ui::Fill(canvas, "pages");
    rt::Node* bar = rt::ui::Rect(canvas, "bar", rt::ui::kBottom, {0, 75}, {720, 150});
    std::vector<LevelBottomTabs::Tab> list;
    // The first string is the node name that Tap clicks, without a space; the last one, with a
    // space, is the label.
    for (int i = 0; i < 5; ++i) list.push_back({"Tab" + std::to_string(i), "icon_home", "Tab " + std::to_string(i)});
    tabs = LevelBottomTabs::Create(bar, pages, list, 150);
    tabs->onTabChanged = [this](int tab) { changes.push_back(tab); };
    rt::Engine::Get().Step(16667);  // Start lays the bar out
    // Read only after the step, because the resting height is known once Start has run. Later
    // checks measure the selected button's lift from it.
    restY = tabs->startButtonPos.y;
  }
  void TearDown() override { world.Close(); }

  static void Advance(double seconds) { rt::Engine::Get().Advance(seconds); }
  void Tap(int tab) { ASSERT_TRUE(rt::InputScript::Click("Tab" + std::to_string(tab))); }

  // Everything the layout places, for the selected tab `c`.
  void ExpectLayout(int c, const std::array<float, 5>& centres, const std::array<float, 4>& lines) {
    SCOPED_TRACE(c);
    EXPECT_EQ(tabs->currentTabIndex, c);
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      const rt::Node* b = tabs->ndButtons[i];
      EXPECT_FLOAT_EQ(b->localPosition.x, centres[i]);
      // The selected button stands 20 above the resting height and is drawn at 1.3 times its size;
      // the others must be back at rest.
      EXPECT_FLOAT_EQ(b->localPosition.y, restY + (i == c ? 20 : 0));
      EXPECT_FLOAT_EQ(b->localScale.x, i == c ? 1.3f : 1);
      EXPECT_FLOAT_EQ(tabs->ndNames[i]->localPosition.x, centres[i]);
      EXPECT_EQ(tabs->ndNames[i]->activeSelf(), i == c);
      // Pages stand side by side, one bar width apart, with the selected one at 0. With tab 0
      // selected, page 4 is at 2880.
      EXPECT_FLOAT_EQ(tabs->ndPages[i]->localPosition.x, (i - c) * 720.0f);
      if (i < 4) {
        EXPECT_FLOAT_EQ(tabs->ndLines[i]->localPosition.x, lines[i]);
      }
    }
  }

  FreshWorld world;
  LevelBottomTabs* tabs = nullptr;
  std::vector<int> changes;
  float restY = 0;
};

TEST_F(LevelBottomTabsTest, StartsOnTheMiddleTabAtOnce) {
  // The selected tab is 180 wide and the others 135, which fills the bar: 4 x 135 + 180 = 720. The
  // first tab therefore runs from -360 to -225, and its centre is -292.5.
  ExpectLayout(2, {-292.5f, -157.5f, 0, 157.5f, 292.5f}, {-225, -90, 90, 225});
  EXPECT_FLOAT_EQ(tabs->ndSelectBg->localPosition.x, 0);
  EXPECT_TRUE(changes.empty());
}

TEST_F(LevelBottomTabsTest, ATapMovesTheHighlightAndLaysTheBarOutInAFifthOfASecond) {
  Tap(0);
  Advance(0.1);
  // In mid-slide the highlight must be strictly between 0 and -270, and page 0 between -1440 and
  // 0. A jump straight to the end would fail here.
  const float halfway = tabs->ndSelectBg->localPosition.x;
  EXPECT_LT(halfway, 0);
  EXPECT_GT(halfway, -270);
  EXPECT_LT(tabs->ndPages[0]->localPosition.x, 0) << "the page is still sliding in";
  EXPECT_GT(tabs->ndPages[0]->localPosition.x, -1440);
  // Brings the total to 0.25 seconds, past the fifth of a second the move takes, so the end
  // positions can be compared exactly.
  Advance(0.15);
  EXPECT_FLOAT_EQ(tabs->ndSelectBg->localPosition.x, -270);
  // The wide place has moved to the left end: tab 0 now runs from -360 to -180, and tabs 1 and 2
  // shift right by 45, while tabs 3 and 4 stay where they were.
  ExpectLayout(0, {-270, -112.5f, 22.5f, 157.5f, 292.5f}, {-180, -45, 90, 225});
  EXPECT_EQ(changes, std::vector<int>{0});

  Tap(4);
  Advance(0.25);
  EXPECT_FLOAT_EQ(tabs->ndSelectBg->localPosition.x, 270);
  ExpectLayout(4, {-292.5f, -157.5f, -22.5f, 112.5f, 270}, {-225, -90, 45, 180});
  EXPECT_EQ(changes, (std::vector<int>{0, 4}));
}

TEST_F(LevelBottomTabsTest, TappingTheSelectedTabChangesNothing) {
  const int sounds = AudioPlayer::Instance()->CountPlayed("button");
  // The tap still plays its sound, but the layout stays and the change callback is not called.
  Tap(2);
  Advance(0.25);
  ExpectLayout(2, {-292.5f, -157.5f, 0, 157.5f, 292.5f}, {-225, -90, 90, 225});
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(AudioPlayer::Instance()->CountPlayed("button"), sounds + 1);
}

}  // namespace
