/*
 * Builds the captions, buttons and panel shared by the home screen's pages out of the ui helpers.
 * The pieces stack: ChallengeTeaser places a WideButton at its foot, and WideButton writes its
 * caption through Label and then outlines it. No state is kept here; a click handler is moved
 * along into the button that calls it.
 */
#include "flow/HomeWidgets.h"

#include "runtime/UIBuild.h"
#include "services/AudioPlayer.h"

namespace home {
using namespace rt;

void ButtonSound() { AudioPlayer::Instance()->PlayEffectByKey("button"); }

UIText* Label(Node* parent, const std::string& name, const std::string& text, float size, Color color, Vec2 anchor,
              Vec2 pos, Vec2 box) {
  UIText* t = ui::Text(parent, name, text, size, color, anchor, pos, box);
  t->bold = true;
  return t;
}

void Outline(UIText* t, float width) {
  t->outlineColor = Color::Rgb(0, 0, 0, 110);
  t->outlineWidth = width;
}

UIButton* WideButton(Node* parent, const std::string& name, const std::string& face, const std::string& icon,
                     const std::string& caption, Vec2 pos, Vec2 size, float textSize, float textWidth,
                     std::function<void()> onClick) {
  UIButton* b = ui::Button(parent, name, kUIAtlas, face, "", ui::kCenter, pos, size, std::move(onClick));
  float iconSize = size.y * 0.5f;
  float gap = 14;
  // Left edge of icon, gap and caption taken as one block centred on the button. For a 300 by 100
  // button with textWidth 110 the icon is 50 wide and the block 174, so left is -87, the icon
  // centres at -62 and the caption at 32.
  float left = -(iconSize + gap + textWidth) / 2;
  UIImage* img =
      ui::Image(b->node(), "icon", kUIAtlas, icon, ui::kCenter, {left + iconSize / 2, 3}, {iconSize, iconSize});
  img->preserveAspect = true;
  img->raycastTarget = false;
  UIText* t = Label(b->node(), "Text", caption, textSize, kInk, ui::kCenter, {left + iconSize + gap + textWidth / 2, 4},
                    {textWidth, size.y - 20});
  Outline(t);
  return b;
}
Node* ChallengeTeaser(Node* parent, Vec2 pos, float height, std::function<void()> onEnter) {
  UIImage* panel = ui::Sliced(parent, "panel", kUIAtlas, "panel", ui::kCenter, pos, {600, height});
  panel->raycastTarget = false;
  ui::Image(panel->node(), "icon", kUIAtlas, "icon_challenge", ui::kTop, {-90, -110}, {130, 130})->raycastTarget =
      false;
  ui::Image(panel->node(), "iconCreate", kUIAtlas, "icon_create", ui::kTop, {90, -110}, {130, 130})->raycastTarget =
      false;
  Label(panel->node(), "lblTitle", "Challenge Levels", 40, kDarkInk, ui::kTop, {0, -230}, {540, 60});
  UIText* info = ui::Text(panel->node(), "lblInfo", "Play boards that other players made, and build your own.", 30,
                          kDarkInk, ui::kTop, {0, -300}, {500, 80});
  info->wrap = true;
  // The offset counts from the panel's middle, so -height / 2 is its foot; a 100-high button
  // centred 80 above that leaves 30 clear at any panel height.
  WideButton(panel->node(), "ChallengeClicked", "btn_orange", "icon_challenge", "Play", {0, -height / 2 + 80},
             {300, 100}, 36, 110, std::move(onEnter));
  return panel->node();
}
}  // namespace home
