/*
 * Draws the full-screen ad and the banner from coloured boxes, labels and looping tweens.
 * BuildFullscreenAdView assembles the card, starts the progress bar and attaches an AdCountdown,
 * which rewrites its labels from the engine clock until Complete marks the ad as watched. The
 * banner takes two steps: BuildBannerView makes the nodes, then LayoutBannerView finds them by
 * name and sets edge, width, colour and whether the creative shows. Positions are offsets of a
 * node's centre from its anchor, unless the pivot is changed.
 */
#include "platform/AdViews.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "runtime/Engine.h"
#include "runtime/Node.h"
#include "runtime/Tween.h"
#include "runtime/UIBuild.h"

namespace platform {
namespace {
using rt::Color;
using rt::Node;
using rt::UIText;
using rt::Vec2;
using rt::Vec3;
namespace ui = rt::ui;

const Color kInk = Color::Rgb(34, 36, 40);
const Color kGrey = Color::Rgb(112, 116, 122);
const Color kWhite = Color::Rgb(255, 255, 255);
const Color kGreen = Color::Rgb(52, 168, 83);
const Color kBadge = Color::Rgb(255, 199, 44);
const Color kWool = Color::Rgb(250, 250, 250);
const Color kDark = Color::Rgb(52, 52, 62);

// Decorative boxes do not catch touches; only the backdrop and the buttons do.
Node* Box(Node* parent, const std::string& name, Color c, Vec2 anchor, Vec2 pos, Vec2 size) {
  rt::UIImage* img = ui::Solid(parent, name, c, anchor, pos, size);
  img->raycastTarget = false;
  return img->node();
}

// pos is the middle of the box even for left-aligned text, so the text starts at pos.x - size.x /
// 2: the countdown at 316 with width 420 starts 106 units from the left edge.
UIText* Label(Node* parent, const std::string& name, const std::string& text, float fontSize, Color c, Vec2 anchor,
              Vec2 pos, Vec2 size, bool bold = false, UIText::Align align = UIText::Align::Center) {
  UIText* t = ui::Text(parent, name, text, fontSize, c, anchor, pos, size);
  t->bold = bold;
  t->align = align;
  return t;
}

// A flat button: a coloured box with a bold label child "Text".
rt::UIButton* FlatButton(Node* parent, const std::string& name, const std::string& text, float fontSize, Color fill,
                         Vec2 anchor, Vec2 pos, Vec2 size, std::function<void()> onClick) {
  rt::UIImage* img = ui::Solid(parent, name, fill, anchor, pos, size);
  auto* b = img->node()->AddComponent<rt::UIButton>();
  b->onClick = std::move(onClick);
  // The name matters: BuildFullscreenAdView looks up the close button's label as "Text" to hand it
  // to the countdown.
  Label(img->node(), "Text", text, fontSize, kWhite, ui::kCenter, {0, 0}, {size.x - 16, size.y - 8}, true);
  return b;
}

// Makes a tween repeat without end, since -1 sets no limit. Yoyo plays it back and forth; Restart
// jumps to the start each round.
void Loop(const rt::TweenPtr& t, rt::Ease ease, rt::LoopType type = rt::LoopType::Yoyo) {
  t->SetEase(ease).SetLoops(-1, type);
}

// A side-view sheep, feet at the node's origin, facing right.
Node* Sheep(Node* parent, const std::string& name, Vec2 anchor, Vec2 pos, float scale) {
  // The node has no size of its own; it gives the parts a common origin, so moving or scaling it
  // carries the whole sheep.
  Node* s = ui::Rect(parent, name, anchor, pos, {0, 0});
  s->localScale = {scale, scale, 1};
  for (float x : {-44.f, -16.f, 16.f, 44.f}) Box(s, "leg", kDark, ui::kCenter, {x, 12}, {14, 30});
  Box(s, "body", kWool, ui::kCenter, {0, 56}, {132, 76});
  for (Vec2 p : {Vec2{-44, 96}, Vec2{-4, 102}, Vec2{36, 96}}) Box(s, "wool", kWool, ui::kCenter, p, {48, 30});
  Box(s, "head", kDark, ui::kCenter, {80, 74}, {46, 48});
  Box(s, "ear", kDark, ui::kCenter, {62, 96}, {22, 12});
  Box(s, "eye", kWhite, ui::kCenter, {90, 82}, {10, 10});
  return s;
}

// A side-view wolf, feet at the node's origin, facing left.
Node* Wolf(Node* parent, Vec2 anchor, Vec2 pos) {
  const Color fur = Color::Rgb(112, 114, 128), light = Color::Rgb(150, 152, 166);
  Node* w = ui::Rect(parent, "ndWolf", anchor, pos, {0, 0});
  for (float x : {-40.f, -14.f, 18.f, 44.f}) Box(w, "leg", fur, ui::kCenter, {x, 14}, {14, 34});
  Box(w, "tail", fur, ui::kCenter, {66, 70}, {32, 16});
  Box(w, "body", fur, ui::kCenter, {4, 58}, {124, 70});
  Box(w, "belly", light, ui::kCenter, {4, 36}, {90, 18});
  // The head is a node of its own so that the loop below can nod it between y 84 and 78 while the
  // body stays still.
  Node* head = ui::Rect(w, "ndWolfHead", ui::kCenter, {-72, 84}, {0, 0});
  Box(head, "head", fur, ui::kCenter, {0, 0}, {60, 52});
  Box(head, "snout", light, ui::kCenter, {-38, -8}, {30, 24});
  Box(head, "nose", kDark, ui::kCenter, {-52, -2}, {10, 10});
  Box(head, "ear", fur, ui::kCenter, {-14, 34}, {16, 22});
  Box(head, "ear", fur, ui::kCenter, {12, 34}, {16, 22});
  Box(head, "eye", Color::Rgb(255, 214, 64), ui::kCenter, {-14, 8}, {12, 8});
  Loop(rt::DoLocalMove(head, {-72, 78, 0}, 0.8), rt::Ease::InOutSine);
  return w;
}

Node* Cloud(Node* parent, const std::string& name, Vec2 pos, float scale) {
  Node* c = ui::Rect(parent, name, ui::kCenter, pos, {0, 0});
  c->localScale = {scale, scale, 1};
  Color white = Color::Rgb(255, 255, 255, 235);
  Box(c, "puff", white, ui::kCenter, {0, 0}, {150, 36});
  Box(c, "puff", white, ui::kCenter, {-22, 26}, {70, 40});
  Box(c, "puff", white, ui::kCenter, {26, 20}, {56, 30});
  return c;
}

// The animated picture: a sheep hopping on the safe side of a fence that keeps a wolf away.
void BuildPicture(Node* pic) {
  // Later boxes cover earlier ones, so the sky bands may overlap. Measured from the bottom of the
  // 540-high picture they span 340 to 540, 210 to 410 and 120 to 280, and the hills then cover
  // everything below 240.
  Box(pic, "sky", Color::Rgb(120, 196, 236), ui::kTop, {0, -100}, {640, 200});
  Box(pic, "sky", Color::Rgb(152, 212, 242), ui::kCenter, {0, 40}, {640, 200});
  Box(pic, "sky", Color::Rgb(188, 228, 248), ui::kBottom, {0, 200}, {640, 160});

  // The glow goes in before the sun, so it shows as a ring around it: 124 units wide against 96,
  // swelling to about 141.
  Node* glow = Box(pic, "ndSunGlow", Color::Rgb(255, 236, 150, 80), ui::kTopRight, {-110, -104}, {124, 124});
  Loop(rt::DoScale(glow, 1.14f, 1.1), rt::Ease::InOutSine);
  Box(pic, "ndSun", Color::Rgb(255, 212, 60), ui::kTopRight, {-110, -104}, {96, 96});

  Node* c1 = Cloud(pic, "ndCloud", {-380, 150}, 1.0f);
  // This cloud drifts one way and jumps back. At x -380 and 380 all but 15 units of its 150-wide
  // base lie beyond the picture's edge at 320, so the jump is hardly seen.
  Loop(rt::DoLocalMove(c1, {380, 150, 0}, 12), rt::Ease::Linear, rt::LoopType::Restart);
  Node* c2 = Cloud(pic, "ndCloud", {160, 70}, 0.7f);
  Loop(rt::DoLocalMove(c2, {-160, 70, 0}, 7), rt::Ease::InOutSine);

  Box(pic, "hills", Color::Rgb(150, 210, 116), ui::kBottom, {0, 120}, {640, 240});
  Box(pic, "ground", Color::Rgb(106, 180, 78), ui::kBottom, {0, 80}, {640, 160});
  Box(pic, "grass", Color::Rgb(124, 198, 92), ui::kBottom, {-190, 150}, {240, 20});

  Wolf(pic, ui::kBottom, {236, 140});
  const Color wood = Color::Rgb(146, 98, 60), rail = Color::Rgb(170, 118, 76);
  Box(pic, "rail", rail, ui::kBottom, {20, 200}, {180, 12});
  Box(pic, "rail", rail, ui::kBottom, {20, 236}, {180, 12});
  // Three stakes, at x -40, 20 and 80. Each is 116 high around y 196 and so ends at 254, where its
  // cap, 253 to 263, takes over.
  for (float x = -40; x <= 80; x += 60) {
    Box(pic, "stake", wood, ui::kBottom, {x, 196}, {22, 116});
    Box(pic, "stakeTop", Color::Rgb(120, 80, 48), ui::kBottom, {x, 258}, {22, 10});
  }

  Node* shadow = Box(pic, "ndShadow", Color::Rgb(0, 0, 0, 46), ui::kBottom, {-190, 132}, {130, 14});
  // Same duration and ease as the hop below, so the shadow narrows from 130 to 91 units as the
  // sheep rises. Changing only one of the two loops would put them out of step.
  Loop(rt::DoScale(shadow, Vec3{0.7f, 1, 1}, 0.36), rt::Ease::OutQuad);
  Node* sheep = Sheep(pic, "ndSheep", ui::kBottom, {-190, 130}, 1.0f);
  // The target is an offset from the bottom anchor, like the position given at creation: the sheep
  // rises 54 units, slowing towards the top, and the yoyo plays the fall.
  Loop(rt::DoLocalMove(sheep, {-190, 184, 0}, 0.36), rt::Ease::OutQuad);

  UIText* head = Label(pic, "lblAdHeadline", "Can you save them all?", 40, kWhite, ui::kTopLeft, {250, -64}, {440, 60},
                       true, UIText::Align::Left);
  head->outlineColor = Color::Rgb(30, 80, 120, 160);
  head->outlineWidth = 3;
}

std::string Seconds(int s) { return std::to_string(s) + " s"; }
}  // namespace

// Sets the flag that the owner reads through complete() to tell whether the ad ran its length, and
// refreshes at once so the labels need not wait for the next Update.
void AdCountdown::Complete() {
  complete_ = true;
  Refresh();
}

// The frame time is ignored: the text is worked out from endMicros and the clock, so a long frame
// causes no drift.
void AdCountdown::Update(float) { Refresh(); }

// Either label pointer may be null. The close label comes first because a missing countdown label
// ends the method early.
void AdCountdown::Refresh() {
  if (closeLabel) closeLabel->text = complete_ ? "Close" : "Skip";
  if (!label) return;
  if (complete_) {
    label->text = rewarded ? "Reward earned \u2713" : "Thanks for watching";
    return;
  }
  int64_t left = std::max<int64_t>(0, endMicros - rt::Engine::Get().NowMicros());
  // Rounds up to whole seconds: 4200000 microseconds left gives 5 and 1 microsecond gives 1, so 0
  // appears only when the time is over.
  int s = static_cast<int>((left + 999999) / 1000000);
  label->text = rewarded ? "Reward in " + Seconds(s) : "Ad ends in " + Seconds(s);
}

// seconds drives both the progress bar and the countdown, but neither ends the ad: the caller has
// to call Complete on the AdCountdown of the returned root.
Node* BuildFullscreenAdView(Node* parent, bool rewarded, double seconds, std::function<void()> onClose,
                            std::function<void()> onClick) {
  Node* root = ui::MakeCanvas(rewarded ? "AdRewardedView" : "AdInterstitialView", kFullscreenAdSortingOrder, parent);
  // Opaque, like a phone's ad activity; it also swallows every touch meant for the game below.
  auto* backdrop = ui::Fill(root, "ndBackdrop")->AddComponent<rt::UIImage>();
  backdrop->color = Color::Rgb(12, 14, 18);

  Node* badge = Box(root, "ndAdBadge", kBadge, ui::kTopLeft, {64, -60}, {64, 38});
  Label(badge, "Text", "Ad", 26, kInk, ui::kCenter, {0, 0}, {60, 34}, true);
  UIText* countdown = Label(root, "lblAdCountdown", "", 28, Color::Rgb(255, 255, 255, 230), ui::kTopLeft, {316, -60},
                            {420, 44}, false, UIText::Align::Left);
  rt::UIButton* close = FlatButton(root, "btnAdClose", "Skip", 28, Color::Rgb(255, 255, 255, 46), ui::kTopRight,
                                   {-100, -60}, {156, 62}, std::move(onClose));

  Node* card = Box(root, "ndAdCard", Color::Rgb(250, 250, 246), ui::kCenter, {0, -36}, {640, 1020});
  Node* pic = ui::Rect(card, "ndAdPicture", ui::kTop, {0, -270}, {640, 540});
  // Clips the picture, since the clouds travel past its sides.
  pic->AddComponent<rt::UIMask>();
  BuildPicture(pic);
  Box(pic, "ndAdProgressBg", Color::Rgb(0, 0, 0, 70), ui::kBottom, {0, 4}, {640, 8});
  Node* fill = Box(pic, "ndAdProgress", Color::Rgb(255, 255, 255, 230), ui::kBottomLeft, {0, 4}, {0, 8});
  auto* fillRect = fill->GetComponent<rt::RectTransform>();
  // With the pivot on the left edge, a growing width extends the bar to the right only.
  fillRect->pivot = {0, 0.5f};
  rt::DoValue(
      0, 640, seconds, [fillRect](float w) { fillRect->sizeDelta.x = w; }, fill)
      ->SetEase(rt::Ease::Linear);

  BuildAppIcon(card, "ndAdIcon", ui::kCenter, {-226, -136}, 132);
  Label(card, "lblAdTitle", "Corvale Ad", 50, kInk, ui::kCenter, {66, -94}, {420, 62}, true, UIText::Align::Left);
  Label(card, "lblAdText", "Fence the wolves. Save the sheep.", 28, kGrey, ui::kCenter, {66, -142}, {420, 40}, false,
        UIText::Align::Left);
  Label(card, "lblAdRating", "\u2605\u2605\u2605\u2605\u2605  4.8  \u00b7  Free", 28, Color::Rgb(240, 150, 0),
        ui::kCenter, {66, -184}, {420, 40}, false, UIText::Align::Left);

  const char* chips[] = {"400+ levels", "Cute skins", "Plays offline"};
  for (int i = 0; i < 3; ++i) {
    // Chip centres fall at -200, 0 and 200; a width of 184 leaves gaps of 16.
    Node* chip = Box(card, "ndAdChip", Color::Rgb(234, 238, 232), ui::kCenter, {-200.f + 200 * i, -268}, {184, 52});
    Label(chip, "Text", chips[i], 24, Color::Rgb(70, 90, 70), ui::kCenter, {0, 0}, {172, 44});
  }
  FlatButton(card, "btnAdInstall", "PLAY FREE", 44, kGreen, ui::kBottom, {0, 116}, {560, 112}, std::move(onClick));
  Label(card, "lblAdSponsor", "Sponsored \u00b7 Corvale", 22, kGrey, ui::kBottom, {0, 30}, {400, 30});

  auto* cd = root->AddComponent<AdCountdown>();
  cd->rewarded = rewarded;
  cd->endMicros = rt::Engine::Get().NowMicros() + rt::SecondsToMicros(seconds);
  cd->label = countdown;
  cd->closeLabel = close->node()->Find("Text")->GetComponent<UIText>();
  // The countdown label was created empty; this fills in its text without waiting for a frame.
  cd->Update(0);
  return root;
}

Node* BuildAppIcon(Node* parent, const std::string& name, Vec2 anchor, Vec2 pos, float size) {
  Node* icon = Box(parent, name, Color::Rgb(84, 170, 70), anchor, pos, {size, size});
  // Every measure scales with k, which is 1 at the 132 units used on the ad card.
  const float k = size / 132;
  Box(icon, "rim", Color::Rgb(110, 190, 90), ui::kTop, {0, -6 * k}, {size, 12 * k});
  Sheep(icon, "ndIconSheep", ui::kBottom, {-8 * k, 28 * k}, 0.62f * k);
  return icon;
}

Node* BuildBannerView(Node* parent, std::function<void()> onClick) {
  Node* root = ui::MakeCanvas("AdBannerView", kBannerSortingOrder, parent);
  // Starts out transparent and at the bottom; LayoutBannerView finds it by this name and gives it
  // its real edge, width and colour.
  Node* strip = ui::Solid(root, "ndBannerStrip", Color(0, 0, 0, 0), ui::kBottom, {0, 50}, {720, 100})->node();

  // Made with ui::Solid, not Box, because it must catch touches. The boxes inside let them
  // through, so a tap on the icon or on PLAY reaches this button.
  rt::UIImage* ad = ui::Solid(strip, "btnAdBanner", Color::Rgb(255, 255, 255), ui::kCenter, {0, 0}, {640, 100});
  ad->node()->AddComponent<rt::UIButton>()->onClick = std::move(onClick);
  Node* n = ad->node();
  Box(n, "line", Color::Rgb(214, 218, 222), ui::kTop, {0, -1}, {640, 2});
  Node* icon = Box(n, "ndBannerIcon", Color::Rgb(84, 170, 70), ui::kLeft, {62, 0}, {76, 76});
  // Keeps the proportions of BuildAppIcon: 0.62 * 76 / 132 is about 0.36.
  Sheep(icon, "ndIconSheep", ui::kBottom, {-4, 16}, 0.36f);
  Loop(rt::DoScale(icon, 1.06f, 0.7), rt::Ease::InOutSine);
  Node* badge = Box(n, "ndAdBadge", kBadge, ui::kTopLeft, {18, -12}, {34, 22});
  Label(badge, "Text", "Ad", 15, kInk, ui::kCenter, {0, 0}, {32, 20}, true);
  Label(n, "lblBannerTitle", "Corvale Ad", 30, kInk, ui::kLeft, {272, 16}, {300, 40}, true, UIText::Align::Left);
  Label(n, "lblBannerText", "Fence the wolves. Save the sheep.", 20, kGrey, ui::kLeft, {272, -20}, {300, 30}, false,
        UIText::Align::Left);
  Node* cta = Box(n, "ndBannerCta", kGreen, ui::kRight, {-82, 0}, {132, 60});
  Label(cta, "Text", "PLAY", 28, kWhite, ui::kCenter, {0, 0}, {120, 52}, true);
  return root;
}

// The view must come from BuildBannerView. Each call sets everything anew from its arguments, so
// it may be repeated after any change.
void LayoutBannerView(Node* view, BannerPosition position, float widthDp, Color background, bool adLoaded) {
  Node* strip = view->Find("ndBannerStrip");
  auto* rect = strip->GetComponent<rt::RectTransform>();
  // The canvas is 720 units across a phone of 360 dp.
  float width = std::min(rt::UILayout::CanvasSize().x, widthDp * 2);
  bool top = position == BannerPosition::TopCenter;
  rect->SetAnchor(top ? ui::kTop : ui::kBottom);
  // On a 720-unit canvas 300 dp gives 600 units, while 400 dp would give 800 and is cut to 720.
  rect->sizeDelta = {width, 100};
  // The strip is 100 high, so its centre sits 50 units inside the edge it is anchored to.
  strip->localPosition = {0, top ? -50.f : 50.f, 0};
  strip->GetComponent<rt::UIImage>()->color = background;
  // Without an ad only the creative is hidden; the strip keeps its background.
  strip->Find("btnAdBanner")->SetActive(adLoaded);
}

}  // namespace platform
