// The run: hammering, target choice, walks, meetings, holes and rafts, on the real scene.
#include <gtest/gtest.h>

#include "BoardTestKit.h"
#include "board/ElementParts.h"
#include "board/LevelRunner.h"
#include "runtime/Node.h"
#include "runtime/SpriteRenderer.h"
#include "services/AudioPlayer.h"

namespace {
using namespace boardkit;

// Presses Run on the loaded scene and follows one element until the run ends.
std::vector<BrickPos> RunAndTrace(ElementView* element) {
  WormGameScene::Instance->run.OnRunClicked();
  return TraceUntilEnd(element);
}

std::vector<BrickConfig> Stakes(int n) {
  std::vector<BrickConfig> bricks;
  for (int i = 0; i < n; ++i) bricks.push_back(B(kWood, i % 24, 2 + i / 24));
  return bricks;
}

TEST(Run, HammeringTimeDecidesWhenTheRunStarts) {
  World w;
  // With neither grass nor wolves the run is won the moment it starts.
  const struct {
    int stakes;
    double start;
  } cases[] = {{0, 0.0}, {3, 0.3}, {20, 2.0}, {21, 2.0}, {45, 2.0}};
  for (const auto& c : cases) {
    auto bricks = Stakes(c.stakes);
    bricks.push_back(B(kSheep, 12, 20));
    LevelRunner::Result r = LevelRunner::Run(Level(bricks), {});
    EXPECT_TRUE(r.finished && r.won) << c.stakes;
    EXPECT_NEAR(r.runSeconds, c.start, 1e-9) << c.stakes << " stakes";
  }

  // Stakes show their hammered picture 0.5 s after their hit; the run grids appear at the start.
  auto bricks = Stakes(45);
  bricks.push_back(B(kSheep, 12, 20));
  bricks.push_back(B(kGrass, 12, 23));
  WormGameScene* s = w.Load(Level(bricks));
  auto& stakes = s->board.GetElementList(WormType::Wood);
  auto picture = [](ElementView* v) { return v->sprite->sprite ? v->sprite->sprite->name : std::string(); };
  s->run.OnRunClicked();
  World::Advance(0.49);
  EXPECT_EQ(picture(stakes[0]), "element_wood");
  World::Advance(0.02);
  EXPECT_EQ(picture(stakes[0]), "element_wood2");   // hit at 0
  EXPECT_EQ(picture(stakes[20]), "element_wood2");  // first of the last batch, also hit at 0
  EXPECT_EQ(picture(stakes[1]), "element_wood");    // third in its batch, hit at 0.2
  // The sheep sets off for its grass when the last batch has ended.
  rt::Node* sheep = First(WormType::Sheep)->node();
  const rt::Vec3 start = sheep->localPosition;
  World::Advance(1.48);  // 1.99 s
  EXPECT_EQ(sheep->localPosition, start);
  World::Advance(0.02);
  EXPECT_GT(sheep->localPosition.y, start.y);
  EXPECT_FALSE(s->ndBottom->activeSelf());
}

TEST(Run, WolvesHuntAndFencedSheepAreSafe) {
  World w;
  // No grass: sheep stand still; a wolf with a complete path reaches one.
  LevelRunner::Result open = LevelRunner::Run(Level({B(kSheep, 10, 6), B(kWolf, 5, 6)}), {});
  EXPECT_TRUE(open.finished);
  EXPECT_FALSE(open.won);
  EXPECT_TRUE(WormGameScene::Instance->run.wolfSearchedSheep);
  EXPECT_EQ(First(WormType::Sheep)->brickPos, (BrickPos{10, 6}));

  // Fenced on four sides: the wolf walks to its nearest approach and the level is won.
  LevelConfig fenced = Level({B(kSheep, 10, 6), B(kWolf, 5, 6)}, 4);
  fenced.points = std::vector<BrickPos>{{9, 6}, {11, 6}, {10, 5}, {10, 7}};
  WormGameScene* s = w.Load(fenced);
  for (const BrickPos& p : *fenced.points) s->stakes.TryAddBrick(s->CellToScreen(p.x, p.y));
  ASSERT_EQ(s->board.GetElementList(WormType::Wood).size(), 4u);
  std::vector<BrickPos> walk = RunAndTrace(First(WormType::Wolf));
  EXPECT_EQ(Cells(walk), "(5,6)(6,6)(7,6)(8,6)(8,5)(9,5)");
  EXPECT_EQ(s->gameStep, GameStep::Win);
  EXPECT_TRUE(LevelRunner::RunSolution(fenced).Solved());
}

TEST(Run, SheepWithoutAWayToGrassFailsWhereItGotClosest) {
  World w;
  // Grass behind a wall of river; no wolf at all.
  WormGameScene* s =
      w.Load(Level({B(kSheep, 10, 4), B(kGrass, 10, 12), B(kRiverH3, 10, 8), B(kRiverH3, 7, 8), B(kRiverH3, 13, 8),
                    B(kRiverH3, 4, 8), B(kRiverH3, 16, 8), B(kRiverH3, 1, 8), B(kRiverH3, 19, 8), B(kRiverH3, 22, 8)}));
  ElementView* sheep = First(WormType::Sheep);
  std::vector<BrickPos> walk = RunAndTrace(sheep);
  EXPECT_EQ(walk.back(), (BrickPos{10, 7}));
  EXPECT_EQ(s->gameStep, GameStep::End);
  EXPECT_FALSE(s->run.sheepSearchedGrass);
  EXPECT_TRUE(s->result.ndLose->activeSelf());
  World::Advance(1.0);  // the fall animation
  EXPECT_EQ(sheep->sprite->sprite->name, "element_sheepfall1_4");
}

TEST(Run, EqualDistancesFollowTheListSort) {
  World w;
  // Two grasses two cells left and right: in a list of two the second one is chosen.
  LevelRunner::Run(Level({B(kSheep, 10, 10), B(kGrass, 8, 10), B(kGrass, 12, 10)}), {});
  EXPECT_EQ(First(WormType::Sheep)->brickPos, (BrickPos{12, 10}));
  // In a list of four whose two nearest tie, the earlier of the two is chosen.
  LevelRunner::Run(Level({B(kSheep, 10, 10), B(kGrass, 8, 10), B(kGrass, 12, 10), B(kGrass, 10, 16), B(kGrass, 10, 3)}),
                   {});
  EXPECT_EQ(First(WormType::Sheep)->brickPos, (BrickPos{8, 10}));
}

TEST(Run, MeetingsWithinOneStep) {
  World w;
  // The sheep steps into the cell the wolf is leaving: they swap cells and meet.
  WormGameScene* s = w.Load(Level({B(kSheep, 10, 10), B(kGrass, 5, 10), B(kWolf, 9, 10)}));
  AudioPlayer::Instance()->ClearPlayed();
  s->run.OnRunClicked();
  World::Advance(0.11);
  EXPECT_TRUE(s->run.wolfSearchedSheep);
  EXPECT_TRUE(First(WormType::Sheep)->stopMoving);
  EXPECT_TRUE(First(WormType::Wolf)->stopMoving);
  EXPECT_EQ(First(WormType::Sheep)->brickPos, (BrickPos{9, 10}));
  EXPECT_EQ(First(WormType::Wolf)->brickPos, (BrickPos{10, 10}));
  EXPECT_NE(s->node()->parent()->Find("FightAnim"), nullptr);
  EXPECT_EQ(AudioPlayer::Instance()->CountPlayed("fight2"), 1);
  TraceUntilEnd(First(WormType::Sheep));
  EXPECT_EQ(s->gameStep, GameStep::End);
  EXPECT_EQ(First(WormType::Wolf)->brickPos, (BrickPos{10, 10}));  // both stood still
  EXPECT_EQ(First(WormType::Sheep)->brickPos, (BrickPos{9, 10}));

  // A wolf stepping into the cell its sheep has just left does not meet it.
  s = w.Load(Level({B(kSheep, 10, 10), B(kGrass, 16, 10), B(kWolf, 9, 10)}));
  s->run.OnRunClicked();
  World::Advance(0.11);
  EXPECT_EQ(First(WormType::Wolf)->brickPos, (BrickPos{10, 10}));
  EXPECT_EQ(First(WormType::Sheep)->brickPos, (BrickPos{11, 10}));
  EXPECT_FALSE(s->run.wolfSearchedSheep);
  EXPECT_FALSE(First(WormType::Wolf)->stopMoving);
}

TEST(Run, HolesSwallowSheepAndWolves) {
  World w;
  WormGameScene* s = w.Load(Level({B(kSheep, 10, 10), B(kGrass, 14, 10), B(kHole, 12, 10)}));
  ElementView* sheep = First(WormType::Sheep);
  ElementView* hole = First(WormType::Hole);
  s->run.OnRunClicked();
  World::Advance(0.21);
  EXPECT_TRUE(sheep->dropped);
  EXPECT_FALSE(sheep->node()->activeSelf());
  EXPECT_EQ(hole->sprite->sprite->name, "element_hole2");
  rt::Node* drop = s->node()->parent()->Find("Sheepdrop");
  ASSERT_NE(drop, nullptr);
  World::Advance(1.0);
  EXPECT_EQ(s->node()->parent()->Find("Sheepdrop"), nullptr);
  EXPECT_EQ(s->gameStep, GameStep::End);

  // A wolf on its way to a sheep falls and never counts as reaching it.
  s = w.Load(Level({B(kSheep, 10, 10), B(kWolf, 6, 10), B(kHole, 8, 10)}));
  ElementView* wolf = First(WormType::Wolf);
  s->run.OnRunClicked();
  World::Advance(0.21);
  EXPECT_TRUE(wolf->dropped);
  EXPECT_EQ(wolf->brickPos, (BrickPos{8, 10}));
  EXPECT_NE(s->node()->parent()->Find("Wolfdrop"), nullptr);
  EXPECT_EQ(s->gameStep, GameStep::Win);
  EXPECT_FALSE(s->run.wolfSearchedSheep);
}

TEST(Run, RaftsFerryAlongTheirLaneOnly) {
  World w;
  // A river running up rows 10..14 in column 10, its raft at the bottom; a wolf right below it.
  WormGameScene* s = w.Load(Level({B(kRiverV5, 10, 12), B(kRaft, 10, 10), B(kWolf, 10, 9), B(kSheep, 10, 16)}));
  ElementView* raft = First(WormType::Raft);
  ElementView* wolf = First(WormType::Wolf);
  s->run.OnRunClicked();
  std::vector<BrickPos> wolfWalk{wolf->brickPos}, raftWalk{raft->brickPos};
  while (s->gameStep == GameStep::Start) {
    World::Frames();
    if (!(wolf->brickPos == wolfWalk.back())) wolfWalk.push_back(wolf->brickPos);
    if (!(raft->brickPos == raftWalk.back())) raftWalk.push_back(raft->brickPos);
  }
  EXPECT_EQ(Cells(wolfWalk), "(10,9)(10,10)(10,11)(10,12)(10,13)(10,14)(10,15)(10,16)");
  EXPECT_EQ(Cells(raftWalk), "(10,10)(10,11)(10,12)(10,13)(10,14)");
  EXPECT_EQ(s->gameStep, GameStep::End);

  // Beside the lane, a sheep cannot step onto it sideways and goes round the river instead.
  s = w.Load(Level({B(kRiverV5, 10, 12), B(kRaft, 10, 10), B(kSheep, 9, 12), B(kGrass, 11, 12)}));
  std::vector<BrickPos> walk = RunAndTrace(First(WormType::Sheep));
  EXPECT_EQ(walk.back(), (BrickPos{11, 12}));
  for (size_t i = 1; i < walk.size(); ++i) {
    bool onLane = walk[i].x == 10 && walk[i].y >= 10 && walk[i].y <= 14;
    EXPECT_TRUE(!onLane || walk[i - 1].x == 10) << Cells(walk);
  }
  EXPECT_EQ(s->gameStep, GameStep::Win);
}

TEST(Run, UnsettledCasesRaftOffRiverAndGrassWithoutSheep) {
  World w;
  // A raft on dry land stays put, carries nobody and is walked over like ground.
  WormGameScene* s = w.Load(Level({B(kRaft, 5, 5), B(kSheep, 3, 5), B(kGrass, 8, 5), B(kRiverV3, 20, 20)}));
  ElementView* raft = First(WormType::Raft);
  std::vector<BrickPos> walk = RunAndTrace(First(WormType::Sheep));
  EXPECT_EQ(Cells(walk), "(3,5)(4,5)(5,5)(6,5)(7,5)(8,5)");
  EXPECT_EQ(raft->brickPos, (BrickPos{5, 5}));
  EXPECT_EQ(s->gameStep, GameStep::Win);

  // Grass and a wolf but no sheep: nothing to save, won as the run starts.
  LevelRunner::Result r = LevelRunner::Run(Level({B(kGrass, 3, 3), B(kWolf, 8, 8)}), {});
  EXPECT_TRUE(r.finished && r.won);
  EXPECT_EQ(r.runSeconds, 0);
}

TEST(Run, OutcomeAndTimingDoNotDependOnFrameSize) {
  World w;
  LevelConfig level = Level({B(kSheep, 4, 4), B(kSheep, 14, 6), B(kGrass2, 9, 15), B(kGrass, 20, 3), B(kWolf, 2, 18),
                             B(kWolf, 19, 12), B(kHole, 12, 9), B(kRiverV5, 16, 10), B(kRaft, 16, 8)},
                            6);
  std::vector<BrickPos> stakes = {{3, 15}, {3, 16}, {3, 17}, {18, 12}, {18, 11}, {18, 13}};
  LevelRunner::Result reference = LevelRunner::Run(level, stakes, {16667, 600});
  ASSERT_TRUE(reference.finished);
  ASSERT_EQ(reference.stakesPlaced, 6);
  for (int64_t frame : {1000, 33333, 100000, 1000000}) {
    LevelRunner::Result r = LevelRunner::Run(level, stakes, {frame, 600});
    EXPECT_EQ(r.won, reference.won) << frame;
    EXPECT_EQ(r.runSeconds, reference.runSeconds) << frame;
  }
}

TEST(Run, LevelRunnerReportsStakesItCouldNotPlace) {
  World w;
  LevelConfig level = Level({B(kSheep, 10, 6), B(kWolf, 5, 6), B(kStone, 9, 6)}, 2);
  LevelRunner::Result occupied = LevelRunner::Run(level, {{9, 6}, {11, 6}});
  EXPECT_NE(occupied.error.find("(9, 6)"), std::string::npos);
  EXPECT_EQ(occupied.stakesPlaced, 1);
  LevelRunner::Result tooMany = LevelRunner::Run(level, {{11, 6}, {10, 5}, {10, 7}});
  EXPECT_NE(tooMany.error.find("allowance"), std::string::npos);
  EXPECT_FALSE(tooMany.Solved());
}

}  // namespace
