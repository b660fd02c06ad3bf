// The level-1 guide: the marker tracing the solution and the hand over Run.
#include <gtest/gtest.h>

#include "BoardTestKit.h"
#include "board/GuidePath.h"
#include "runtime/UIButton.h"

namespace {
using namespace boardkit;

LevelConfig WithId(int id, std::vector<BrickPos> points) {
  LevelConfig c = Level({B(kSheep, 12, 12), B(kWolf, 20, 3)}, 3);
  c.id = id;
  c.points = std::move(points);
  return c;
}

rt::Vec2 At(rt::Node* n) { return {n->localPosition.x, n->localPosition.y}; }

bool Near(rt::Vec2 a, rt::Vec2 b) { return std::abs(a.x - b.x) < 1e-5 && std::abs(a.y - b.y) < 1e-5; }

bool HandShown(WormGameScene* s) { return s->guide.ndHandGuide && s->guide.ndHandGuide->activeInHierarchy(); }

TEST(Guide, OnLevelOneTheMarkerCyclesThroughTheSolutionEvery0_6s) {
  World w;
  WormGameScene* s = w.Load(WithId(1, {{4, 4}, {8, 4}, {8, 9}}));
  ASSERT_TRUE(s->guide.ndGuide->activeSelf());
  auto* path = s->guide.ndGuide->GetComponent<GuidePath>();
  ASSERT_FALSE(path->stopped);
  std::vector<rt::Vec2> points = s->guide.ConvertToPathPoints();
  ASSERT_EQ(points.size(), 3u);
  for (size_t i = 0; i < points.size(); ++i) {
    rt::Vec3 centre = s->board.GetBrickPos((*s->config.points)[i].x, (*s->config.points)[i].y);
    EXPECT_TRUE(Near(points[i], {centre.x, centre.y}));
  }
  EXPECT_TRUE(Near(At(s->guide.ndGuide), points[0]));

  // Each 0.2 s the marker arrives where it was sent, then glides on; after the last point, back
  // to the first.
  for (int k = 1; k <= 9; ++k) {
    World::Advance(0.2, 50000);
    EXPECT_TRUE(Near(At(s->guide.ndGuide), points[static_cast<size_t>(k - 1) % 3])) << "at " << 0.2 * k << " s";
  }
  World::Advance(0.1, 50000);
  EXPECT_FALSE(Near(At(s->guide.ndGuide), points[2]) || Near(At(s->guide.ndGuide), points[0]));

  // A stroke that places nothing still brings up the hand; the tracing goes on.
  EXPECT_EQ(s->guide.ndHandGuide, nullptr);
  World::Tap({12, 12});
  EXPECT_TRUE(s->stakes.hintList.empty());
  ASSERT_TRUE(HandShown(s));
  EXPECT_TRUE(s->guide.ndGuide->activeSelf());
  rt::Node* run = s->btnRun->node();
  EXPECT_EQ(s->guide.ndHandGuide->parent(), run->parent());
  EXPECT_EQ(s->guide.ndHandGuide->localPosition, (run->localPosition + rt::Vec3{0, 150, 0}));

  // The first stake hides the marker; the hand comes back at the end of the stroke and stays.
  World::Stroke({{2, 2}, {3, 2}});
  EXPECT_FALSE(s->guide.ndGuide->activeSelf());
  EXPECT_TRUE(HandShown(s));
  World::Tap({5, 2});
  EXPECT_TRUE(HandShown(s));
  EXPECT_EQ(run->parent()->ChildCount(), 3);  // Undo, Run and the one hand

  // A reload starts it all again.
  s = w.Reload();
  EXPECT_TRUE(s->guide.ndGuide->activeSelf());
  EXPECT_EQ(s->guide.ndHandGuide, nullptr);
}

TEST(Guide, OtherLevelsHaveNeitherAndTryLevelsKeepOnlyTheHand) {
  World w;
  WormGameScene* s = w.Load(WithId(2, {{4, 4}, {8, 4}}));
  EXPECT_FALSE(s->guide.ndGuide->activeSelf());
  World::Tap({12, 12});
  World::Stroke({{2, 2}, {3, 2}});
  EXPECT_EQ(s->guide.ndHandGuide, nullptr);
  EXPECT_FALSE(s->guide.ndGuide->activeSelf());

  s = w.Load(WithId(1, {{4, 4}, {8, 4}}), true);
  EXPECT_FALSE(s->guide.ndGuide->activeSelf());
  World::Stroke({{2, 2}, {3, 2}});
  EXPECT_TRUE(HandShown(s));
  EXPECT_FALSE(s->guide.ndGuide->activeSelf());

  // Run pressed first closes the tracing too.
  s = w.Load(WithId(1, {{4, 4}, {8, 4}}));
  s->run.OnRunClicked();
  EXPECT_FALSE(s->guide.ndGuide->activeSelf());
}

}  // namespace
