/*
 * Builds a modal rating sheet from UI nodes and keeps track of the single one on screen through
 * g_view. Show() refuses without an engine or while a sheet is up, then lets Build() create the
 * canvas and wire the buttons. Both buttons, and the timer used without a window, end in Close(),
 * which clears g_view and destroys the root with everything under it. Only the Rate button goes on
 * to run the caller's callback.
 */
#include "platform/DesktopReviewPrompt.h"

#include "platform/AdViews.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Node.h"
#include "runtime/UIBuild.h"

namespace platform {
namespace {
using rt::Color;
using rt::Node;
using rt::UIText;
using rt::Vec2;
namespace ui = rt::ui;

const Color kInk = Color::Rgb(34, 36, 40);
const Color kGrey = Color::Rgb(96, 100, 108);
const Color kGreen = Color::Rgb(52, 168, 83);
const Color kStar = Color::Rgb(255, 187, 0);
constexpr float kSheetH = 560;

// Empty when no prompt is up. Build() sets it and Close() clears it; IsShowing() answers from it
// alone.
rt::NodeRef g_view;

UIText* Label(Node* parent, const std::string& name, const std::string& text, float size, Color c, Vec2 anchor,
              Vec2 pos, Vec2 box, bool bold, UIText::Align align = UIText::Align::Center) {
  UIText* t = ui::Text(parent, name, text, size, c, anchor, pos, box);
  t->bold = bold;
  t->align = align;
  return t;
}

rt::UIButton* FlatButton(Node* parent, const std::string& name, const std::string& text, Color fill, Color ink,
                         Vec2 pos, Vec2 size, std::function<void()> onClick) {
  // The image is the button's face and carries the button component, so the label is only a child
  // drawn on top, inset by 16 across and 8 down.
  rt::UIImage* face = ui::Solid(parent, name, fill, ui::kBottomRight, pos, size);
  auto* b = face->node()->AddComponent<rt::UIButton>();
  b->onClick = std::move(onClick);
  Label(face->node(), "Text", text, 32, ink, ui::kCenter, {0, 0}, {size.x - 16, size.y - 8}, true);
  return b;
}

void Build(const std::string& appName, std::function<void()> onRate) {
  rt::Engine& e = rt::Engine::Get();
  Node* root = ui::MakeCanvas(DesktopReviewPrompt::kViewName, DesktopReviewPrompt::kSortingOrder);
  // The sheet belongs to the system, not to a scene: a scene load does not take it away.
  e.DontDestroyOnLoad(root);
  g_view = root->Ref();
  // Swallows every touch meant for the game below.
  ui::Fill(root, "ndBackdrop")->AddComponent<rt::UIImage>()->color = Color(0, 0, 0, 0.5f);

  Node* sheet =
      ui::Solid(root, "ndSheet", Color::Rgb(255, 255, 255), ui::kBottom, {0, kSheetH / 2}, {720, kSheetH})->node();
  auto* sheetRect = sheet->GetComponent<rt::RectTransform>();
  // Anchors at both bottom corners with a sizeDelta of 0 across let the sheet follow the screen
  // width, in place of the 720 passed above. The height stays fixed at kSheetH.
  sheetRect->anchorMin = {0, 0};
  sheetRect->anchorMax = {1, 0};
  sheetRect->sizeDelta = {0, kSheetH};
  ui::Solid(sheet, "ndHandle", Color::Rgb(214, 218, 222), ui::kTop, {0, -22}, {72, 8})->raycastTarget = false;

  BuildAppIcon(sheet, "ndAppIcon", ui::kTopLeft, {104, -116}, 112);
  Label(sheet, "lblAppName", appName, 40, kInk, ui::kTopLeft, {430, -92}, {460, 52}, true, UIText::Align::Left);
  Label(sheet, "lblStore", "Store page \u00b7 reviews are public", 26, kGrey, ui::kTopLeft, {430, -140}, {460, 40},
        false, UIText::Align::Left);

  Label(sheet, "lblReviewTitle", "Rate this game", 40, kInk, ui::kTop, {0, -232}, {640, 56}, true);
  Label(sheet, "lblReviewText", "Tap Rate to write a review on the store page.", 28, kGrey, ui::kTop, {0, -282},
        {640, 40}, false);
  // Offsets run from -184 to 184 in steps of 92, which centres the third star. The stars are
  // decoration: they take no touches and choose no rating.
  for (int i = 0; i < 5; ++i)
    Label(sheet, "ndStar" + std::to_string(i + 1), "\u2605", 76, kStar, ui::kTop, {(i - 2) * 92.0f, -362}, {90, 90},
          false)
        ->raycastTarget = false;

  FlatButton(sheet, "btnReviewLater", "Not now", Color::Rgb(255, 255, 255), kGreen, {-330, 72}, {220, 88},
             [] { DesktopReviewPrompt::Close(); });
  FlatButton(sheet, "btnReviewRate", "Rate", kGreen, Color::Rgb(255, 255, 255), {-110, 72}, {180, 88},
             [onRate = std::move(onRate)] {
               // Closed before the callback runs, so IsShowing() is already false inside onRate.
               // An empty onRate is allowed and leaves just the log line.
               DesktopReviewPrompt::Close();
               rt::LogInfo("review prompt: the player chose to rate");
               if (onRate) onRate();
             });

  // Without a window the sheet gets a time limit, so a run that never answers it is not left
  // blocked behind the backdrop.
  if (e.backend() != rt::Backend::Window)
    rt::Delay(
        DesktopReviewPrompt::kHeadlessSeconds, [] { DesktopReviewPrompt::Close(); }, root);
}
}  // namespace

bool DesktopReviewPrompt::Show(const std::string& appName, std::function<void()> onRate) {
  if (!rt::Engine::Exists()) {
    rt::LogWarn("review prompt: no screen to show it on");
    return false;
  }
  // A second request is turned down without a log line, and its onRate is dropped; the sheet
  // already up keeps its own callback.
  if (IsShowing()) return false;
  Build(appName, std::move(onRate));
  rt::LogInfo("review prompt: shown");
  return true;
}

bool DesktopReviewPrompt::IsShowing() {
  Node* view = g_view.Get();
  // The reference can still lead to a node that is already marked destroyed, so both conditions
  // are checked.
  return view && !view->destroyed();
}

void DesktopReviewPrompt::Close() {
  if (!IsShowing()) return;
  Node* view = g_view.Get();
  // Cleared before Destroy(), so the prompt counts as closed from here on and a repeated Close()
  // does nothing.
  g_view = {};
  rt::Engine::Get().Destroy(view);
}

}  // namespace platform
