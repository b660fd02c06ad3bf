/*
 * Builds the pieces the challenge screens have in common, as free functions that create nodes
 * under a given parent, return them and keep no state. LevelGrid and StateArea apply the same
 * insets, so with equal arguments the loading plate or a note placed in the state area covers the
 * region of the list. Which of them is visible is left to the caller.
 */
#include "flow/ChallengeViews.h"

#include "runtime/Localization.h"
#include "runtime/UIBuild.h"
#include "runtime/UIRecycleList.h"

namespace challenge {
using namespace rt;

UIText* Bold(Node* parent, const std::string& name, const std::string& text, float size, Color color, Vec2 anchor,
             Vec2 pos, Vec2 box) {
  UIText* t = home::Label(parent, name, text, size, color, anchor, pos, box);
  // Only light text gets an outline. Blue is not tested, so a pale yellow counts as light just as
  // white does.
  if (color.r > 0.9f && color.g > 0.9f) home::Outline(t, 2);
  return t;
}

UIImage* TopBar(Node* canvas, const std::string& title) {
  UIImage* bar = ui::Image(canvas, "top_bar", kUIAtlas, "top_bar", ui::kTop, {0, -kBarHeight / 2}, {720, kBarHeight});
  // The bar takes touches itself, so they do not pass on to what lies behind it.
  bar->raycastTarget = true;
  home::Outline(home::Label(bar->node(), "lblTitle", title, 46, kInk, ui::kCenter, {0, 4}, {330, 70}));
  return bar;
}

UIRecycleList* LevelGrid(Node* canvas, float top, float bottom, int columns, Vec2 itemSize,
                         std::function<Node*(Node*)> builder, std::function<void(Node*, int)> binder) {
  Node* view = ui::Fill(canvas, "listView");
  // The size is relative to the canvas: insets of 120 and 150 take 270 off the height, and moving
  // the centre up by (150 - 120) / 2 = 15 puts both edges in place.
  view->GetComponent<RectTransform>()->sizeDelta = {0, -(top + bottom)};
  view->localPosition = {0, (bottom - top) / 2, 0};
  auto* list = view->AddComponent<UIRecycleList>();
  list->columns = columns;
  list->itemSize = itemSize;
  list->spacing = {20, 22};
  list->padding.top = 18;
  list->padding.bottom = 24;
  list->builder = std::move(builder);
  list->binder = std::move(binder);
  return list;
}

Node* StateArea(Node* canvas, float top, float bottom) {
  Node* area = ui::Fill(canvas, "ndStates");
  area->GetComponent<RectTransform>()->sizeDelta = {0, -(top + bottom)};
  area->localPosition = {0, (bottom - top) / 2, 0};
  return area;
}

Node* LoadingView(Node* area) {
  UIImage* plate = ui::Sliced(area, "ndLoading", kUIAtlas, "panel_dark", ui::kCenter, {0, 60}, {360, 110});
  plate->color.a = 0.8f;
  plate->raycastTarget = false;
  ui::Image(plate->node(), "icon", kUIAtlas, "icon_refresh", ui::kLeft, {60, 2}, {56, 56})->raycastTarget = false;
  Bold(plate->node(), "lblLoading", Localization::Get("loading_title"), 36, kInk, ui::kCenter, {36, 2}, {220, 50});
  return plate->node();
}

Node* StateNote(Node* area, const std::string& name, const std::string& icon, const std::string& text) {
  UIImage* panel = ui::Sliced(area, name, kUIAtlas, "panel", ui::kCenter, {0, 60}, {580, 380});
  panel->raycastTarget = false;
  UIImage* badge = ui::Sliced(panel->node(), "iconPlate", kUIAtlas, "btn_blue", ui::kTop, {0, -100}, {130, 120});
  badge->raycastTarget = false;
  ui::Image(badge->node(), "icon", kUIAtlas, icon, ui::kCenter, {0, 4}, {76, 76})->raycastTarget = false;
  UIText* info = ui::Text(panel->node(), "lblInfo", text, 32, kPanelInk, ui::kBottom, {0, 100}, {500, 120});
  info->wrap = true;
  info->bold = true;
  return panel->node();
}

UIButton* CreateButton(Node* canvas, const std::string& name, std::function<void()> onClick) {
  // The strip is placed by its centre, 75 above the bottom edge, and so covers 0 to 150. A grid
  // given kCreateRoom as its bottom inset ends where the strip begins.
  Node* room = ui::Rect(canvas, "ndCreateRoom", ui::kBottom, {0, kCreateRoom / 2}, {720, kCreateRoom});
  return home::WideButton(room, name, "btn_orange", "icon_create", Localization::Get("challenge_create"), {0, 4},
                          {440, 112}, 38, 250, std::move(onClick));
}
}  // namespace challenge
