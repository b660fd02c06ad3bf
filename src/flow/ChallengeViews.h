#pragma once
#include <functional>
#include <string>

#include "flow/HomeWidgets.h"
#include "runtime/Math.h"

namespace rt {
class Node;
class UIImage;
class UIRecycleList;
class UIText;
}  // namespace rt

// What the challenge screens (lobby, my levels, review, tools) share: the home screen's look, a
// top bar, a grid of level buttons between the bar and the bottom, and the views that stand in
// for a list while it loads, cannot load or is empty.
namespace challenge {
using home::kBackground;
using home::kDarkInk;
using home::kInk;
using home::kPanelInk;

inline constexpr float kBarHeight = 120;
// Room kept at the bottom for the create button.
inline constexpr float kCreateRoom = 150;

rt::UIText* Bold(rt::Node* parent, const std::string& name, const std::string& text, float size, rt::Color color,
                 rt::Vec2 anchor, rt::Vec2 pos, rt::Vec2 box);
// The bar across the top with its title.
rt::UIImage* TopBar(rt::Node* canvas, const std::string& title);
// A scrolling grid filling the canvas between `top` and `bottom` units from its edges.
rt::UIRecycleList* LevelGrid(rt::Node* canvas, float top, float bottom, int columns, rt::Vec2 itemSize,
                             std::function<rt::Node*(rt::Node*)> builder, std::function<void(rt::Node*, int)> binder);
// The part of the canvas the grid covers, for the views that stand in for it.
rt::Node* StateArea(rt::Node* canvas, float top, float bottom);
// "Loading..." on a dark plate ("ndLoading").
rt::Node* LoadingView(rt::Node* area);
// A panel with a picture and a few lines of text.
rt::Node* StateNote(rt::Node* area, const std::string& name, const std::string& icon, const std::string& text);
// The wide create button at the bottom.
rt::UIButton* CreateButton(rt::Node* canvas, const std::string& name, std::function<void()> onClick);
}  // namespace challenge
