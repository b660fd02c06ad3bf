/*
 * Builds a tab bar with its pages and derives nearly every position from the selected index.
 * Create makes the nodes and fills the parallel vectors, Start then places them without animation,
 * and a tap runs through OnButtonClicked, which moves the highlight, animates the rest through
 * Layout and then tells the listener. Horizontal positions count from the bar's centre, so the
 * default bar runs from -360 to 360.
 */
#include "flow/LevelBottomTabs.h"

#include "config/GamePrefix.h"
#include "runtime/Node.h"
#include "runtime/Tween.h"
#include "runtime/UIBuild.h"
#include "services/AudioPlayer.h"
#include "services/Constant.h"

namespace {
using namespace rt;

const Color kInk = Color::Rgb(255, 255, 255);
constexpr float kIconSize = 58;
}  // namespace

float LevelBottomTabs::TabLeft(int i, int c) const {
  float x = -wholeWidth / 2.0f;
  // With tab 2 selected, tab 3 starts at -360 + 135 + 135 + 180 = 90.
  for (int k = 0; k < i; ++k) x += TabWidth(k, c);
  return x;
}

// The tabs before `c` are all unselected and so minWidth wide. For c = 2 this gives 90 + 270 - 360
// = 0, the same centre that Layout works out for the selected button.
float LevelBottomTabs::HighlightX(int c) const { return maxWidth / 2.0f + c * minWidth - wholeWidth / 2.0f; }

float LevelBottomTabs::PageX(int k, int c) const {
  // With five pages the 2.5 and half the page count cancel out: the selected page sits at 0 and
  // its neighbours at -720 and 720.
  return (k - c + 2.5f - static_cast<float>(ndPages.size()) / 2.0f) * static_cast<float>(pageWidth);
}

void LevelBottomTabs::Start() {
  // Read before the first Layout, which raises the selected button; read afterwards, the raise
  // could end up in the rest height. The first button's y and z serve for all buttons.
  if (!ndButtons.empty() && ndButtons[0]) startButtonPos = ndButtons[0]->localPosition;
  Layout(kStartTab, false);
}

void LevelBottomTabs::Place(Node* n, Vec3 position, float scale, bool animate) {
  if (!n) return;
  // A tap during a running move would otherwise leave two tweens writing to the same node.
  KillTweens(n);
  if (animate) {
    DoLocalMove(n, position, kMoveSeconds);
    DoScale(n, scale, kMoveSeconds);
  } else {
    n->localPosition = position;
    n->localScale = {scale, scale, 1};
  }
}

void LevelBottomTabs::Layout(int c, bool animate) {
  currentTabIndex = c;
  const int count = static_cast<int>(ndButtons.size());
  for (int i = 0; i < count; ++i) {
    // For i = 3 and c = 2: left 90, width 135, centre 157.5.
    const float left = TabLeft(i, c), width = TabWidth(i, c), centre = left + width / 2;
    const bool selected = i == c;
    Place(ndButtons[i], {centre, startButtonPos.y + (selected ? kRaise : 0), startButtonPos.z},
          selected ? kSelectedScale : 1, animate);
    // The names and lines may be fewer than the buttons or hold null entries; such places are
    // skipped.
    if (i < static_cast<int>(ndNames.size()) && ndNames[i]) {
      Node* name = ndNames[i];
      Place(name, {centre, name->localPosition.y, name->localPosition.z}, 1, animate);
      name->SetActive(selected);
    }
    // A line stands on the right edge of its tab, so the last tab has none.
    if (i < count - 1 && i < static_cast<int>(ndLines.size()) && ndLines[i]) {
      Node* line = ndLines[i];
      Place(line, {left + width, line->localPosition.y, line->localPosition.z}, 1, animate);
    }
  }
  for (int k = 0; k < static_cast<int>(ndPages.size()); ++k) {
    Node* page = ndPages[k];
    if (page) Place(page, {PageX(k, c), page->localPosition.y, page->localPosition.z}, 1, animate);
  }
}

void LevelBottomTabs::OnButtonClicked(Node* target) {
  auto* button = target ? target->GetComponent<LevelBottomTabButton>() : nullptr;
  if (!button) return;
  const int number = button->index_;
  // A tap on the selected tab does nothing and is not reported. The range check keeps a stray
  // index_ out of Layout.
  if (number == currentTabIndex || number < 0 || number >= static_cast<int>(ndButtons.size())) return;
  // Layout does not touch the highlight: Create puts it behind the start tab and this step moves
  // it from then on.
  if (ndSelectBg) {
    KillTweens(ndSelectBg);
    DoLocalMove(ndSelectBg, {HighlightX(number), ndSelectBg->localPosition.y, ndSelectBg->localPosition.z},
                kMoveSeconds);
  }
  Layout(number, true);
  // Called last, so the listener already sees the new currentTabIndex.
  if (onTabChanged) onTabChanged(number);
}

LevelBottomTabs* LevelBottomTabs::Create(Node* barParent, Node* pageParent, const std::vector<Tab>& tabs,
                                         float height) {
  Node* root = ui::Rect(barParent, "LevelBottomTabs", ui::kCenter, {0, 0}, {720, height});
  auto* bar = root->AddComponent<LevelBottomTabs>();
  const int count = static_cast<int>(tabs.size());

  // Drawn first, under the buttons; the highlight covers the lines it passes.
  for (int i = 0; i + 1 < count; ++i) {
    // The x of 0 is provisional, as it is for the buttons, names and pages below; Layout sets the
    // real one from Start.
    UIImage* line =
        ui::Solid(root, "ndLine" + std::to_string(i), Color::Rgb(0, 0, 0, 60), ui::kCenter, {0, 0}, {3, height - 44});
    line->raycastTarget = false;
    bar->ndLines.push_back(line->node());
  }
  UIImage* select = ui::Sliced(root, "ndSelectBg", kUIAtlas, "tab_select", ui::kCenter, {bar->HighlightX(kStartTab), 0},
                               {static_cast<float>(bar->maxWidth), height - 8});
  select->raycastTarget = false;
  bar->ndSelectBg = select->node();

  const float buttonY = 2;
  for (int i = 0; i < count; ++i) {
    const Tab& tab = tabs[i];
    // The whole tab catches the touch; the icon sits in it.
    UIImage* hit = ui::Solid(root, tab.name, Color::Rgb(0, 0, 0, 0), ui::kCenter, {0, buttonY},
                             {static_cast<float>(bar->minWidth), height - 40});
    Node* button = hit->node();
    // Must equal the button's place in ndButtons, since OnButtonClicked uses it as the selected
    // index.
    button->AddComponent<LevelBottomTabButton>()->index_ = i;
    auto* press = button->AddComponent<UIButton>();
    press->onClick = [bar, button] {
      AudioPlayer::Instance()->PlayEffectByKey("button");
      bar->OnButtonClicked(button);
    };
    UIImage* icon = ui::Image(button, "icon", kUIAtlas, tab.icon, ui::kCenter, {0, 4}, {kIconSize, kIconSize});
    icon->preserveAspect = true;
    // Lets the touch through to the button under the icon.
    icon->raycastTarget = false;
    bar->ndButtons.push_back(button);

    UIText* name = ui::Text(root, "lblName" + std::to_string(i), tab.caption, 26, kInk, ui::kBottom, {0, 30},
                            {static_cast<float>(bar->maxWidth), 34});
    name->bold = true;
    name->outlineColor = Color::Rgb(0, 0, 0, 120);
    name->outlineWidth = 2;
    bar->ndNames.push_back(name->node());

    Node* page = ui::Rect(pageParent, "ndPage" + std::to_string(i), ui::kCenter, {0, 0},
                          {static_cast<float>(bar->pageWidth), 0});
    auto* rect = page->GetComponent<RectTransform>();  // the parent's full height
    // With the vertical anchors at the parent's bottom and top, the height of 0 given above means
    // no difference from the parent's height.
    rect->anchorMin = {0.5f, 0};
    rect->anchorMax = {0.5f, 1};
    bar->ndPages.push_back(page);
  }
  return bar;
}
