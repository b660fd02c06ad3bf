// Element views: frame animations in the current skins, fight and drop views, stakes, holes,
// mirroring.
#include <gtest/gtest.h>

#include <utility>

#include "BoardTestKit.h"
#include "board/ElementAnims.h"
#include "board/ElementParts.h"
#include "board/ElementTemplates.h"
#include "board/WormHelper.h"
#include "player/PlayerMan.h"
#include "runtime/Resources.h"
#include "runtime/SpriteRenderer.h"

namespace {
using namespace boardkit;

// Both frame intervals measured here are whole numbers of steps, 0.15 s being 3 and 0.1 s being 2,
// so tick times can be compared exactly.
constexpr int64_t kFrame = 50000;  // 0.05 s: the intervals fall on frame ends

// The defaulted equality lets a whole recorded run be compared with the expected one in a single
// EXPECT_EQ.
struct Tick {
  int64_t at;  // microseconds since `from`
  std::string frame;
  bool operator==(const Tick&) const = default;
};

// Steps the clock and notes every frame change of the animator (each tick moves animIndex).
std::vector<Tick> Ticks(FrameAnimator* anim, double seconds, int64_t from) {
  std::vector<Tick> ticks;
  rt::Engine& e = rt::Engine::Get();
  // The window starts at the current time, while the recorded times count from `from`. A caller
  // that has already stepped one frame must ask for 0.05 s less to stop at a round time.
  const int64_t end = e.NowMicros() + rt::SecondsToMicros(seconds);
  int32_t index = anim->animIndex;
  bool animing = anim->animing;
  while (e.NowMicros() < end) {
    e.Step(kFrame);
    // A change of animing counts too, so the end of a one-shot animation is noted even if the
    // index stays put. At most one entry is made per step, so the step must not be longer than the
    // frame interval.
    if (anim->animIndex != index || anim->animing != animing)
      ticks.push_back({e.NowMicros() - from, anim->ShownFrame()});
    index = anim->animIndex;
    animing = anim->animing;
  }
  return ticks;
}

// Builds the tick list a steady animation should give, wrapping round the cycle. With 14 names,
// first = every = 150000, entry 14 is cycle[0] again at 2250000. The cycle must not be empty when
// count is above zero, since its size is the divisor.
std::vector<Tick> Expected(const std::vector<std::string>& cycle, int count, int64_t first, int64_t every) {
  std::vector<Tick> ticks;
  for (int i = 0; i < count; ++i) ticks.push_back({first + i * every, cycle[static_cast<size_t>(i) % cycle.size()]});
  return ticks;
}

// A missing renderer and a renderer without a sprite both give the empty string, so a test can
// check for "nothing shown" without testing pointers first.
std::string Picture(const rt::SpriteRenderer* sr) { return sr && sr->sprite ? sr->sprite->name : std::string(); }

// The skins are chosen before the level loads because the frame names are fixed at that point. The
// ids 3 and 2 then turn up in every expected picture name.
TEST(Anim, SheepAndWolvesLoopTheirIdleFramesInTheCurrentSkins) {
  World w;
  PlayerMan::Instance()->SetCurrentSkinId(3, ItemType::SKIN, false);
  PlayerMan::Instance()->SetCurrentSkinId(2, ItemType::EGG_SKIN, false);
  w.Load(Level({B(kSheep, 5, 5), B(kWolf, 15, 15)}));
  // Time zero for the tick lists below. It is taken before the first step, so that step counts
  // towards the first 0.15 s.
  const int64_t loaded = rt::Engine::Get().NowMicros();
  auto* sheep = First(WormType::Sheep)->node()->GetComponent<SheepAnim>();
  auto* wolf = First(WormType::Wolf)->node()->GetComponent<WolfAnim>();
  ASSERT_TRUE(sheep && wolf);

  // The first frame shows as the view starts; the first tick shows it again after 0.15 s.
  rt::Engine::Get().Step(kFrame);
  EXPECT_EQ(sheep->ShownFrame(), "element_sheep3_1");
  EXPECT_EQ(Picture(sheep->image), "element_sheep3_1");
  EXPECT_EQ(wolf->ShownFrame(), "element_wolf2_1");

  // A skin change during the play shows from the next scene load on.
  PlayerMan::Instance()->SetCurrentSkinId(4, ItemType::SKIN, false);

  // Each sheep picture is listed twice, so it stays for 0.3 s and the six entries take 0.9 s. The
  // names still carry skin 3 although skin 4 is selected by now.
  const std::vector<std::string> sheepCycle = {"element_sheep3_1", "element_sheep3_1", "element_sheep3_2",
                                               "element_sheep3_2", "element_sheep3_3", "element_sheep3_3"};
  const std::vector<std::string> wolfCycle = {
      "element_wolf2_1", "element_wolf2_2", "element_wolf2_3", "element_wolf2_4", "element_wolf2_5",
      "element_wolf2_1", "element_wolf2_1", "element_wolf2_1", "element_wolf2_1", "element_wolf2_1",
      "element_wolf2_2", "element_wolf2_3", "element_wolf2_4", "element_wolf2_5"};
  EXPECT_EQ(sheep->wormAnimDict[static_cast<int>(SheepAnimType::Normal)], sheepCycle);
  EXPECT_EQ(wolf->wormAnimDict[static_cast<int>(WolfAnimType::Normal)], wolfCycle);

  // Two wolf cycles of 14 x 0.15 = 2.1 s each, watched on the wolf; the sheep runs alongside.
  std::vector<Tick> wolfTicks = Ticks(wolf, 4.2 - 0.05, loaded);
  // One frame was stepped before the watch began, so 4.15 s more ends at exactly 4.2 s, the time
  // of tick 28 (28 x 0.15).
  EXPECT_EQ(wolfTicks, Expected(wolfCycle, 28, 150000, 150000));
  // animIndex already points at the frame for the next tick: after 28 ticks it is 28 % 6 = 4,
  // while the picture on show is the one from tick 28, entry 27 % 6 = 3.
  EXPECT_EQ(sheep->animIndex, 28 % 6);
  EXPECT_TRUE(sheep->animing && sheep->looping);
  EXPECT_EQ(sheep->ShownFrame(), sheepCycle[27 % 6]);

  // Mid-cycle the wolf rests on its first picture for five frames in a row.
  int longest = 0, run = 0;
  // Counts the longest run of equal names within one cycle; any other picture resets the run to 0.
  // The run across the end of the list is not counted.
  for (const std::string& f : wolfCycle) {
    run = f == "element_wolf2_1" ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_EQ(longest, 5);

  std::vector<Tick> sheepTicks = Ticks(sheep, 0.9, loaded);
  // The sheep goes on from index 4, where the wolf's watch left it. Its next tick is due at 4.2 +
  // 0.15 = 4.35 s, and six ticks bring it once round its cycle.
  EXPECT_EQ(sheepTicks, Expected(std::vector<std::string>{sheepCycle[4], sheepCycle[5], sheepCycle[0], sheepCycle[1],
                                                          sheepCycle[2], sheepCycle[3]},
                                 6, 4350000, 150000));
}

TEST(Anim, AFailingSheepPlaysItsFallOnceAndStaysOnTheFourthPicture) {
  World w;
  w.Load(Level({B(kSheep, 5, 5)}));
  auto* sheep = First(WormType::Sheep)->node()->GetComponent<SheepAnim>();
  // Lets the idle loop run for a while, so the fall has to replace an animation that is already in
  // progress.
  World::Advance(1.0);
  const int64_t played = rt::Engine::Get().NowMicros();
  sheep->PlayAnim(SheepAnimType::Die, false);
  // PlayAnim shows the first picture at once, before any step of the clock.
  EXPECT_EQ(sheep->ShownFrame(), "element_sheepfall1_1");
  // The first tick comes on the very next frame (its clock restarts at 0), then every 0.15 s.
  std::vector<Tick> ticks = Ticks(sheep, 2.0, played);
  // The last tick comes at 0.5 s and the watch runs to 2 s, so a repeat of the fall would add
  // entries and fail the comparison.
  EXPECT_EQ(ticks, (std::vector<Tick>{{50000, "element_sheepfall1_1"},
                                      {200000, "element_sheepfall1_2"},
                                      {350000, "element_sheepfall1_3"},
                                      {500000, "element_sheepfall1_4"}}));
  EXPECT_FALSE(sheep->animing);
  EXPECT_EQ(Picture(sheep->image), "element_sheepfall1_4");

  // StopAnim freezes whatever is shown.
  sheep->PlayAnim(SheepAnimType::Normal, true);
  sheep->StopAnim();
  // An empty list is expected, so the origin passed as `from` does not matter here.
  EXPECT_TRUE(Ticks(sheep, 1.0, 0).empty());
  EXPECT_EQ(sheep->ShownFrame(), "element_sheep1_1");
}

// Unlike the idle views, which show a picture after their first step, this one stays blank until
// 0.1 s have passed.
TEST(Anim, FightViewShowsNothingUntilItsFirstTickThenLoopsFastFrames) {
  World w;
  WormGameScene* s = w.Load(Level({B(kSheep, 5, 5)}));
  rt::Node* fight = rt::Resources::Instantiate(ElementTemplates::kFightAnim, s->node()->parent());
  auto* anim = fight->GetComponent<FightAnim>();
  ASSERT_NE(anim, nullptr);
  const int64_t made = rt::Engine::Get().NowMicros();
  rt::Engine::Get().Step(kFrame);
  EXPECT_EQ(Picture(anim->image), "");
  std::vector<Tick> ticks = Ticks(anim, 1.0, made);
  // The watch covers 0.05 to 1.05 s after creation. Ten ticks at 0.1 s fall into it, the last at
  // 1.0 s, which is two rounds of the five pictures.
  EXPECT_EQ(ticks, Expected({"fight_1", "fight_2", "fight_3", "fight_4", "fight_5"}, 10, 100000, 100000));
  EXPECT_TRUE(anim->looping);
}

TEST(Anim, DropViewsShowTheCurrentSkinsAndAHoleFillsOnce) {
  World w;
  PlayerMan::Instance()->SetCurrentSkinId(7, ItemType::SKIN, false);
  PlayerMan::Instance()->SetCurrentSkinId(5, ItemType::EGG_SKIN, false);
  // Two sheep in a row walk into one hole on their way to the grass; a wolf falls into another.
  WormGameScene* s = w.Load(Level({B(kSheep, 10, 10), B(kSheep, 8, 10), B(kGrass, 14, 10), B(kHole, 12, 10),
                                   B(kWolf, 3, 4), B(kHole, 3, 5), B(kSheep, 3, 8)}));
  ElementView* hole = First(WormType::Hole);
  auto* dropHole = hole->node()->GetComponent<DropHole>();
  // The list follows the order of the level, so entry 0 is the sheep at (10, 10), two cells from
  // the hole, and entry 1 the one at (8, 10), four cells away.
  ElementView* first = s->board.GetElementList(WormType::Sheep)[0];
  ElementView* second = s->board.GetElementList(WormType::Sheep)[1];
  s->run.OnRunClicked();
  // Long enough for the nearer sheep to fall and too short for the other, which gives a moment
  // between the two falls to look at the hole.
  World::Advance(0.21);
  ASSERT_TRUE(first->dropped);
  ASSERT_FALSE(second->dropped);
  EXPECT_TRUE(dropHole->dropped);
  EXPECT_EQ(Picture(hole->sprite), "element_hole2");
  World::Frames();
  rt::Node* sheepDrop = s->node()->parent()->Find("Sheepdrop");
  rt::Node* wolfDrop = s->node()->parent()->Find("Wolfdrop");
  ASSERT_TRUE(sheepDrop && wolfDrop);
  // The current skin ids, 7 for sheep and 5 for wolves, end the picture names of the drop views.
  EXPECT_EQ(Picture(sheepDrop->GetComponent<rt::SpriteRenderer>()), "element_sheepdrop_7");
  EXPECT_EQ(Picture(wolfDrop->GetComponent<rt::SpriteRenderer>()), "element_wolfdrop_5");

  // Whatever shows on the hole now, the second fall leaves it alone.
  hole->sprite->SetSprite(ElementView::kAtlas, "element_hole");
  World::Advance(0.3);
  ASSERT_TRUE(second->dropped);
  // The picture put back by hand serves as a marker: had the second fall filled the hole again,
  // element_hole2 would show.
  EXPECT_EQ(Picture(hole->sprite), "element_hole");
}

TEST(Anim, StakesPopInAndTheHammerSwingsOverThemForASecond) {
  World w(rt::Backend::Software);
  WormGameScene* s = w.Load(Level({B(kSheep, 20, 20)}, 2));
  World::Tap({6, 6});
  ElementView* stake = s->board.elementMap[6][6];
  ASSERT_NE(stake, nullptr);
  rt::Node* picture = stake->GetSpriteObject();
  // Right after the tap the picture is still growing, and it must land on exactly 1 once
  // kShowSeconds have passed.
  EXPECT_LT(picture->localScale.x, 1.0f);
  World::Advance(Wood::kShowSeconds);
  EXPECT_EQ(picture->localScale.x, 1.0f);

  s->run.OnRunClicked();
  rt::Node* hammer = s->node()->parent()->Find("Hammer");
  ASSERT_NE(hammer, nullptr);
  // The hammer is placed in world space, 0.4 to the right of the stake and 0.2 above it.
  rt::Vec3 at = hammer->WorldPosition(), expected = stake->node()->WorldPosition() + rt::Vec3{0.4f, 0.2f, 0};
  EXPECT_NEAR(at.x, expected.x, 1e-5);
  EXPECT_NEAR(at.y, expected.y, 1e-5);
  EXPECT_EQ(hammer->GetComponent<Hammer>()->render->sortingOrder, stake->sprite->sortingOrder);
  // The two looks at 0.99 s and 1.01 s enclose the hammer's lifetime of one second.
  World::Advance(0.99);
  EXPECT_NE(s->node()->parent()->Find("Hammer"), nullptr);
  World::Advance(0.02);
  EXPECT_EQ(s->node()->parent()->Find("Hammer"), nullptr);
}

TEST(Anim, MirroringFlipsThePictureInPlaceAndRotationStepsTurnByQuarters) {
  World w;
  // A set flip or a non-zero f mirrors the picture. The last case has both and is still mirrored
  // once, so the two do not cancel each other out.
  const struct {
    bool flip;
    int f;
    float x, scaleX;
  } cases[] = {{true, 0, -0.1f, -1}, {false, 1, -0.1f, -1}, {false, 0, 0.1f, 1}, {true, 2, -0.1f, -1}};
  for (const auto& c : cases) {
    rt::Node* root = rt::Engine::Get().CreateNode("element");
    rt::Node* pic = root->AddChild("sprite");
    pic->localPosition = {0.1f, 0.2f, 0};
    // The starting scale of 0.5 shows that Init sets the size to 1 or -1 instead of changing only
    // the sign of what it finds.
    pic->localScale = {0.5f, 0.5f, 1};
    auto* view = root->AddComponent<ElementView>();
    view->sprite = pic->AddComponent<rt::SpriteRenderer>();
    ElementDetailConfig detail;
    detail.flip = c.flip;
    view->Init(BrickConfig{3, 4, 1, c.f}, &detail);
    // The offset from the root changes sign together with the scale, so an off-centre picture is
    // mirrored about the element's own origin; y is left alone.
    EXPECT_FLOAT_EQ(pic->localPosition.x, c.x) << c.flip << " " << c.f;
    EXPECT_FLOAT_EQ(pic->localPosition.y, 0.2f);
    EXPECT_EQ(pic->localScale, (rt::Vec3{c.scaleX, 1, 1})) << c.flip << " " << c.f;
    EXPECT_EQ(view->brickPos, (BrickPos{3, 4}));
  }
  // The editor's rotation steps.
  for (auto [type, degrees] : {std::pair{0, 0.0f}, {1, 90.0f}, {2, 180.0f}, {3, 270.0f}, {4, 0.0f}, {-1, 0.0f}})
    EXPECT_EQ(WormHelper::GetRotation(type), degrees) << type;
}

}  // namespace
