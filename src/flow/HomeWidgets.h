#pragma once
#include <functional>
#include <string>

#include "config/GamePrefix.h"
#include "runtime/Math.h"
#include "runtime/UIButton.h"
#include "runtime/UIGraphic.h"

namespace rt {
class Node;
}

// Look of the home screen and its pages: the meadow green, white bold captions with a soft outline.
namespace home {
inline const rt::Color kBackground = rt::Color::Rgb(126, 196, 104);
inline const rt::Color kInk = rt::Color::Rgb(255, 255, 255);
inline const rt::Color kDarkInk = rt::Color::Rgb(40, 70, 30);
inline const rt::Color kPanelInk = rt::Color::Rgb(58, 45, 42);

void ButtonSound();
// A bold caption.
rt::UIText* Label(rt::Node* parent, const std::string& name, const std::string& text, float size, rt::Color color,
                  rt::Vec2 anchor, rt::Vec2 pos, rt::Vec2 box);
void Outline(rt::UIText* t, float width = 3);
// A face with an icon and a caption side by side, centred together; `textWidth` is the room the
// caption gets.
rt::UIButton* WideButton(rt::Node* parent, const std::string& name, const std::string& face, const std::string& icon,
                         const std::string& caption, rt::Vec2 pos, rt::Vec2 size, float textSize, float textWidth,
                         std::function<void()> onClick);
// The panel that tells of the challenge levels, with the button into their lobby at its foot.
rt::Node* ChallengeTeaser(rt::Node* parent, rt::Vec2 pos, float height, std::function<void()> onEnter);
}  // namespace home
