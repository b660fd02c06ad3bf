// The renderer's kept pictures, composed panels and texts against a frame drawn piece by piece:
// after each kind of change the next frames show what drawing from scratch shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "helpers/FreshWorld.h"
#include "runtime/Camera.h"
#include "runtime/Engine.h"
#include "runtime/Renderer.h"
#include "runtime/Resources.h"
#include "runtime/SpriteRenderer.h"
#include "runtime/Tween.h"
#include "runtime/UIBuild.h"

namespace {
using rt::Color;

constexpr const char* kBoard = "Corvale/SquareUI";
constexpr const char* kUI = "Corvale/UI";

// The largest colour channel difference between two frames.
int MaxDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size() || a.empty()) return 256;
  int most = 0;
  for (size_t i = 0; i < a.size(); ++i)
    for (int shift = 0; shift < 24; shift += 8)
      most =
          std::max(most, std::abs(static_cast<int>((a[i] >> shift) & 255) - static_cast<int>((b[i] >> shift) & 255)));
  return most;
}

// A floor marked as a cached layer, a stake walking over it, and a screen with a panel, a
// dimming overlay over it, a caption and an outlined title.
struct CachedFrames : ::testing::Test {
  FreshWorld world;
  rt::Renderer* renderer = nullptr;
  rt::Camera* camera = nullptr;
  rt::Node* floor = nullptr;
  std::vector<rt::SpriteRenderer*> tiles;
  rt::SpriteRenderer* stake = nullptr;
  rt::UIImage* panel = nullptr;
  rt::UIImage* dim = nullptr;
  rt::UIText* caption = nullptr;
  rt::UIText* title = nullptr;
  // A landscape frame: the game in a portrait column in the middle, the side fill beside it.
  bool wide = false;

  void SetUp() override {
    rt::EngineOptions o;
    o.backend = rt::Backend::Software;
    o.width = wide ? 640 : 360;
    o.height = wide ? 360 : 640;
    o.widestShape = 720.0f / 1280.0f;
    ASSERT_TRUE(world.Open(o));
    rt::Engine& e = rt::Engine::Get();
    e.sideFill.tile = rt::Resources::GetSprite(kUI, "side_fill");
    renderer = e.renderer();
    ASSERT_NE(renderer, nullptr);
    camera = rt::ui::MakeCamera("Main Camera", Color::Rgb(126, 196, 104));
    tiles.clear();
    floor = e.CreateNode("floor");
    floor->AddComponent<rt::CachedLayer>();
    for (int x = 0; x < 12; ++x)
      for (int y = 0; y < 12; ++y) {
        rt::Node* n = e.CreateNode("cell", floor);
        n->localPosition = {-1.65f + x * 0.3f, -1.65f + y * 0.3f, 0};
        auto* sr = n->AddComponent<rt::SpriteRenderer>();
        sr->SetSprite(kBoard, (x + y) % 2 ? "cell_light" : "cell_dark");
        sr->drawSize = {0.3f, 0.3f};
        sr->sortingOrder = -400;
        tiles.push_back(sr);
      }
    rt::Node* s = e.CreateNode("stake");
    stake = s->AddComponent<rt::SpriteRenderer>();
    stake->SetSprite(kBoard, "element_wood");
    rt::Node* canvas = rt::ui::MakeCanvas("Canvas");
    panel = rt::ui::Sliced(canvas, "panel", kUI, "panel", rt::ui::kCenter, {0, 300}, {520, 300});
    dim = rt::ui::Sliced(canvas, "dim", kUI, "white", rt::ui::kCenter, {0, 0}, {720, 1280});
    dim->color = Color(0, 0, 0, 0.5f);
    caption = rt::ui::Text(canvas, "caption", "Fence the wolves", 40, Color::Rgb(40, 70, 30), rt::ui::kCenter,
                           {0, -300}, {600, 60});
    // A turned picture beside the caption, as the stars of the result dialog are.
    rt::ui::Image(canvas, "star", kUI, "icon_star", rt::ui::kCenter, {150, -300}, {96, 96})->node()->localRotation = 14;
    title =
        rt::ui::Text(canvas, "title", "Level 62", 64, Color::Rgb(255, 255, 255), rt::ui::kCenter, {0, 420}, {500, 90});
    title->bold = true;
    title->outlineColor = Color::Rgb(0, 0, 0, 120);
    title->outlineWidth = 3;
  }
  void TearDown() override { world.Close(); }

  std::vector<uint32_t> Frame() {
    rt::Engine& e = rt::Engine::Get();
    e.Step(16667);
    renderer->DrawFrame(e);
    return renderer->ReadPixels();
  }
  // The same frame drawn piece by piece.
  std::vector<uint32_t> Reference() {
    renderer->SetCaching(false);
    renderer->DrawFrame(rt::Engine::Get());
    std::vector<uint32_t> pixels = renderer->ReadPixels();
    renderer->SetCaching(true);
    return pixels;
  }
};

struct Change {
  const char* what;
  std::function<void(CachedFrames&)> apply;
};

const Change kChanges[] = {
    {"a floor tile tinted", [](CachedFrames& f) { f.tiles[40]->color = Color::Rgb(200, 60, 60); }},
    {"a floor tile moved", [](CachedFrames& f) { f.tiles[41]->node()->localPosition.x += 0.07f; }},
    {"a floor tile in another picture", [](CachedFrames& f) { f.tiles[42]->SetSprite(kBoard, "element_grass"); }},
    {"the floor hidden", [](CachedFrames& f) { f.floor->SetActive(false); }},
    {"a tile added to the floor",
     [](CachedFrames& f) {
       rt::Node* n = rt::Engine::Get().CreateNode("extra", f.floor);
       n->localPosition = {2.2f, 2.2f, 0};
       n->AddComponent<rt::SpriteRenderer>()->SetSprite(kBoard, "element_wood");
     }},
    {"a tile taken off the floor", [](CachedFrames& f) { rt::Engine::Get().Destroy(f.tiles[43]->node()); }},
    {"the stake moved",
     [](CachedFrames& f) {
       f.stake->node()->localPosition = {0.45f, -0.3f, 0};
     }},
    {"the stake mirrored", [](CachedFrames& f) { f.stake->flipX = true; }},
    {"the stake turned upside down",
     [](CachedFrames& f) {
       f.stake->node()->localScale = {1.3f, -1.3f, 1};
     }},
    {"the background", [](CachedFrames& f) { f.camera->background = Color::Rgb(30, 30, 90); }},
    {"the camera zoomed", [](CachedFrames& f) { f.camera->unitsAcross = 5.0f; }},
    {"the panel resized",
     [](CachedFrames& f) {
       f.panel->node()->GetComponent<rt::RectTransform>()->sizeDelta = {400, 360};
     }},
    {"the panel tinted", [](CachedFrames& f) { f.panel->color = Color::Rgb(120, 200, 255); }},
    {"the panel scaled",
     [](CachedFrames& f) {
       f.panel->node()->localScale = {0.8f, 0.8f, 1};
     }},
    {"the overlay lighter", [](CachedFrames& f) { f.dim->color.a = 0.2f; }},
    {"the overlay coloured", [](CachedFrames& f) { f.dim->color = Color(0.3f, 0.2f, 0.7f, 0.6f); }},
    {"the caption's words", [](CachedFrames& f) { f.caption->text = "Save the sheep"; }},
    {"the caption's colour", [](CachedFrames& f) { f.caption->color = Color::Rgb(250, 40, 40); }},
};

TEST_F(CachedFrames, EveryChangeShowsAsIfDrawnFromScratch) {
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.what);
    TearDown();
    SetUp();
    title->node()->SetActive(false);
    for (int i = 0; i < 3; ++i) Frame();
    ASSERT_GT(renderer->keptCommands(), 100u) << "the floor is kept";
    change.apply(*this);
    const std::vector<uint32_t> first = Frame(), second = Frame(), third = Frame();
    const std::vector<uint32_t> reference = Reference();
    EXPECT_EQ(MaxDifference(first, reference), 0);
    EXPECT_EQ(MaxDifference(second, reference), 0);
    EXPECT_EQ(MaxDifference(third, reference), 0);
  }
}

// The outline is blended once into its own picture rather than eight times over the frame, so
// its soft edges may round differently by a few levels; any stale text would differ by far more.
TEST_F(CachedFrames, AnOutlinedTextFollowsItsWordsColoursAndSize) {
  constexpr int kRounding = 6;
  const Change changes[] = {
      {"words", [](CachedFrames& f) { f.title->text = "Level 63"; }},
      {"colour", [](CachedFrames& f) { f.title->color = Color::Rgb(255, 220, 40); }},
      {"outline colour", [](CachedFrames& f) { f.title->outlineColor = Color::Rgb(200, 0, 0, 255); }},
      {"outline width", [](CachedFrames& f) { f.title->outlineWidth = 6; }},
      {"size", [](CachedFrames& f) { f.title->fontSize = 40; }},
      {"scale",
       [](CachedFrames& f) {
         f.title->node()->localScale = {1.3f, 1.3f, 1};
       }},
      {"place", [](CachedFrames& f) { f.title->node()->localPosition.x += 33.5f; }},
      {"fading", [](CachedFrames& f) { f.title->color.a = 0.4f; }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    TearDown();
    SetUp();
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_LE(MaxDifference(Frame(), Reference()), kRounding);
    change.apply(*this);
    const std::vector<uint32_t> first = Frame(), second = Frame(), third = Frame();
    const std::vector<uint32_t> reference = Reference();
    EXPECT_LE(MaxDifference(first, reference), kRounding);
    EXPECT_LE(MaxDifference(second, reference), kRounding);
    EXPECT_LE(MaxDifference(third, reference), kRounding);
  }
}

TEST_F(CachedFrames, AWideFrameShowsTheSameCachedAsFromScratchAlsoAfterAResize) {
  TearDown();
  wide = true;
  SetUp();
  rt::Engine& e = rt::Engine::Get();
  ASSERT_EQ(e.view(), (rt::PixelRect{218, 0, 203, 360}));
  e.sideFill.tile = nullptr;
  e.sideFill.color = Color::Rgb(20, 90, 160);
  title->node()->SetActive(false);  // outlined texts are checked above
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_GT(renderer->keptCommands(), 100u) << "the side fill and the floor are kept";
  const Change changes[] = {
      {"nothing", [](CachedFrames&) {}},
      {"the stake moved",
       [](CachedFrames& f) {
         f.stake->node()->localPosition = {0.45f, -0.3f, 0};
       }},
      {"the window resized", [](CachedFrames&) { rt::Engine::Get().window().Resize(800, 300); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.apply(*this);
    const std::vector<uint32_t> first = Frame(), second = Frame();
    const std::vector<uint32_t> reference = Reference();
    EXPECT_EQ(MaxDifference(first, reference), 0);
    EXPECT_EQ(MaxDifference(second, reference), 0);
  }
  // Nothing of the game beside its column: the corners are the side fill's.
  ASSERT_EQ(e.WindowWidth(), 800);
  const std::vector<uint32_t> pixels = Frame();
  for (size_t corner : {size_t{0}, size_t{799}, pixels.size() - 800, pixels.size() - 1})
    EXPECT_EQ(pixels[corner] & 0xffffff, 0x145aa0u) << corner;
}

// A small change is drawn only where it is: the rest of the last frame stays as it was.
TEST_F(CachedFrames, ASmallChangeIsDrawnWhereItIsAlone) {
  title->node()->SetActive(false);
  for (int i = 0; i < 3; ++i) Frame();
  const Change changes[] = {
      {"a floor tile tinted", [](CachedFrames& f) { f.tiles[40]->color = Color::Rgb(200, 60, 60); }},
      {"the stake moved",
       [](CachedFrames& f) {
         f.stake->node()->localPosition = {0.45f, -0.3f, 0};
       }},
      {"the stake under the overlay moved back", [](CachedFrames& f) { f.stake->node()->localPosition = {}; }},
      {"the caption's colour", [](CachedFrames& f) { f.caption->color = Color::Rgb(250, 40, 40); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.apply(*this);
    const std::vector<uint32_t> first = Frame();
    EXPECT_TRUE(renderer->drewPart());
    EXPECT_EQ(MaxDifference(first, Reference()), 0);
    Frame();  // the reference was drawn whole
  }
  // Over the whole panel: drawn whole.
  panel->node()->GetComponent<rt::RectTransform>()->sizeDelta = {700, 1200};
  Frame();
  EXPECT_FALSE(renderer->drewPart());
  // The overlay fades all the while, so frames are drawn whole from a kept picture that ends
  // before it; a tile in that picture changes: the picture is drawn again where the tile is.
  panel->node()->GetComponent<rt::RectTransform>()->sizeDelta = {520, 300};
  for (int i = 0; i < 6; ++i) {
    dim->color.a = 0.3f + 0.02f * i;
    Frame();
  }
  const size_t kept = renderer->keptCommands();
  EXPECT_GT(kept, 100u);
  tiles[50]->color = Color::Rgb(60, 60, 200);
  dim->color.a = 0.5f;
  const std::vector<uint32_t> both = Frame();
  EXPECT_FALSE(renderer->drewPart());
  EXPECT_EQ(renderer->keptCommands(), kept) << "the kept picture mended, not made anew";
  EXPECT_EQ(MaxDifference(both, Reference()), 0);
}

TEST_F(CachedFrames, AnUnchangedFrameIsNotDrawnAgain) {
  rt::Engine& e = rt::Engine::Get();
  e.Step(16667);
  EXPECT_TRUE(renderer->DrawFrameIfChanged(e));
  // The second frame puts the panel and the outline together; from then on the list stands.
  e.Step(16667);
  renderer->DrawFrameIfChanged(e);
  for (int i = 0; i < 5; ++i) {
    e.Step(16667);
    EXPECT_FALSE(renderer->DrawFrameIfChanged(e)) << "frame " << i;
  }
  // A tween, a new word, a node shown: drawn again, once.
  caption->text = "Save the sheep";
  e.Step(16667);
  EXPECT_TRUE(renderer->DrawFrameIfChanged(e));
  e.Step(16667);
  EXPECT_FALSE(renderer->DrawFrameIfChanged(e));
  rt::DoLocalMove(stake->node(), {1, 1, 0}, 0.05);
  int drawn = 0;
  for (int i = 0; i < 10; ++i) {
    e.Step(16667);
    drawn += renderer->DrawFrameIfChanged(e);
  }
  EXPECT_EQ(drawn, 3) << "the tween's three frames and none after";
  const std::vector<uint32_t> shown = renderer->ReadPixels();
  EXPECT_LE(MaxDifference(shown, Reference()), 6);
  // Asked to (the window was uncovered), it draws the same picture again.
  renderer->Invalidate();
  e.Step(16667);
  EXPECT_TRUE(renderer->DrawFrameIfChanged(e));
}

}  // namespace
