#pragma once
#include <functional>
#include <string>

#include "flow/HomeWidgets.h"
#include "runtime/Math.h"

namespace rt {
class Node;
class UIButton;
class UIInputField;
class UIText;
}  // namespace rt

class EditorBoard;
class EditorFlip;

// The editors' pieces, in the look of the home screen.
namespace editorui {
using home::kBackground;
using home::kInk;
using home::kPanelInk;

// A bold caption; white ones get a soft outline.
rt::UIText* Label(rt::Node* parent, const std::string& name, const std::string& text, float size, rt::Color color,
                  rt::Vec2 anchor, rt::Vec2 pos, rt::Vec2 box);
// A one-line entry on a light panel, its centre `x` from the parent's left edge.
rt::UIInputField* Field(rt::Node* parent, const std::string& name, const std::string& placeholder, rt::Vec2 pos,
                        rt::Vec2 size, bool numeric = true);
// A small blue button with a caption, its centre `x` from the parent's left edge.
rt::UIButton* SmallButton(rt::Node* parent, const std::string& name, const std::string& caption, rt::Vec2 pos,
                          rt::Vec2 size, std::function<void()> onClick);
rt::UIButton* CaptionButton(rt::Node* parent, const std::string& name, const std::string& face,
                            const std::string& caption, rt::Vec2 pos, rt::Vec2 size, std::function<void()> onClick);
// A coloured face with an icon (and a caption under it when given).
rt::UIButton* IconFaceButton(rt::Node* parent, const std::string& name, const std::string& face,
                             const std::string& icon, const std::string& caption, rt::Vec2 anchor, rt::Vec2 pos,
                             rt::Vec2 size, std::function<void()> onClick);
// The painting board in a frame, its top `top` units below the canvas top.
EditorBoard* BuildBoard(rt::Node* canvas, float top);
// The mirror switch as an icon button, its centre `x` from the parent's left edge.
EditorFlip* BuildFlip(rt::Node* parent, rt::Vec2 pos, float side, EditorBoard* board,
                      const std::string& face = "btn_blue");
}  // namespace editorui
