/*
 * Builds the top bar that both forms of the level list place on their canvas, with the title and
 * the settings button left out when the caller gives none.
 */
#include "home/LevelList.h"

#include "config/GamePrefix.h"
#include "runtime/UIBuild.h"

namespace level_list {
using namespace rt;

namespace {}  // namespace

Node* BuildTopBar(Node* canvas, const std::string& title, std::function<void()> onBack,
                  std::function<void()> onSetting) {
  UIImage* bar =
      ui::Image(canvas, "top_bar", kUIAtlas, "top_bar", ui::kTop, {0, -kTopBarHeight / 2}, {720, kTopBarHeight});
  bar->raycastTarget = true;
  // This group has to stay a direct child of the bar: the paged list takes its parent to hang the
  // arrows and page number there. Both lists also move the group on notch screens.
  Node* leftTop = ui::Rect(bar->node(), "ndLeftTop", ui::kLeft, {110, 0}, {220, 100});
  ui::IconButton(leftTop, "OnBackClicked", kUIAtlas, "icon_back", ui::kLeft, {56, 2}, {84, 84}, std::move(onBack));
  if (!title.empty()) {
    UIText* t = ui::Text(bar->node(), "lblTitle", title, 46, Color::Rgb(255, 255, 255), ui::kCenter, {0, 4}, {360, 70});
    t->bold = true;
    t->outlineColor = Color::Rgb(0, 0, 0, 110);
    t->outlineWidth = 3;
  }
  if (onSetting)
    ui::IconButton(bar->node(), "OnSetting", kUIAtlas, "icon_settings", ui::kRight, {-62, 2}, {84, 84},
                   std::move(onSetting));
  return leftTop;
}

}  // namespace level_list
