/*
 * Builds the small interface pieces the editor scenes are assembled from. The functions wrap the
 * ui and home helpers with the editors' shared look, and return the component so that the caller
 * can adjust or connect it. BuildBoard and BuildFlip also attach the editor components that do the
 * work.
 */
#include "editor/EditorWidgets.h"

#include "editor/EditorBoard.h"
#include "editor/EditorPalette.h"
#include "runtime/Node.h"
#include "runtime/UIBuild.h"
#include "runtime/UIInputField.h"

namespace editorui {
using namespace rt;

UIText* Label(Node* parent, const std::string& name, const std::string& text, float size, Color color, Vec2 anchor,
              Vec2 pos, Vec2 box) {
  UIText* t = home::Label(parent, name, text, size, color, anchor, pos, box);
  // The outline depends on the exact colour: text in kInk gets it, and a label in any other colour
  // stays plain.
  if (color == kInk) home::Outline(t, 2);
  return t;
}

UIInputField* Field(Node* parent, const std::string& name, const std::string& placeholder, Vec2 pos, Vec2 size,
                    bool numeric) {
  UIInputField* f = ui::InputField(parent, name, kUIAtlas, "panel", placeholder, ui::kLeft, pos, size, size.y * 0.5f);
  if (numeric) {
    f->contentType = UIInputField::ContentType::IntegerNumber;
    // Four characters keep a number at 9999 or below. The text height is half the field's height,
    // so a field 52 high uses size 26.
    f->characterLimit = 4;
  } else {
    f->characterLimit = 16;
  }
  return f;
}

UIButton* SmallButton(Node* parent, const std::string& name, const std::string& caption, Vec2 pos, Vec2 size,
                      std::function<void()> onClick) {
  return ui::Button(parent, name, kUIAtlas, "btn_blue", caption, ui::kLeft, pos, size, std::move(onClick));
}

UIButton* CaptionButton(Node* parent, const std::string& name, const std::string& face, const std::string& caption,
                        Vec2 pos, Vec2 size, std::function<void()> onClick) {
  return ui::Button(parent, name, kUIAtlas, face, caption, ui::kCenter, pos, size, std::move(onClick));
}

UIButton* IconFaceButton(Node* parent, const std::string& name, const std::string& face, const std::string& icon,
                         const std::string& caption, Vec2 anchor, Vec2 pos, Vec2 size, std::function<void()> onClick) {
  UIButton* b = ui::Button(parent, name, kUIAtlas, face, "", anchor, pos, size, std::move(onClick));
  // A caption shrinks the icon and lifts it to make room below. On a button 88 high the icon is 44
  // wide and raised by 10 with a caption, or 52.8 wide and raised by 2 without one.
  const float side = size.y * (caption.empty() ? 0.6f : 0.5f);
  UIImage* img =
      ui::Image(b->node(), "icon", kUIAtlas, icon, ui::kCenter, {0, caption.empty() ? 2.0f : 10.0f}, {side, side});
  img->preserveAspect = true;
  img->raycastTarget = false;
  if (!caption.empty()) Label(b->node(), "Text", caption, 20, kInk, ui::kBottom, {0, 14}, {size.x - 8, 24});
  return b;
}

EditorBoard* BuildBoard(Node* canvas, float top) {
  const float side = EditorBoard::kBoardWidth;
  // Positions refer to centres, so half the side is added to `top`. The frame shares the board's
  // centre and is 20 larger, which shows as a border of 10 on every side.
  UIImage* frame = ui::Sliced(canvas, "ndBoardFrame", kUIAtlas, "panel_dark", ui::kTop, {0, -(top + side / 2)},
                              {side + 20, side + 20});
  frame->color.a = 0.45f;
  frame->raycastTarget = false;
  Node* n = ui::Rect(canvas, "EditorBoard", ui::kTop, {0, -(top + side / 2)}, {side, side});
  return n->AddComponent<EditorBoard>();
}

EditorFlip* BuildFlip(Node* parent, Vec2 pos, float side, EditorBoard* board, const std::string& face) {
  EditorFlip* flip = nullptr;
  // The button starts without a handler because the handler needs the EditorFlip component, which
  // is added to the button's own node. SetFlip mirrors the indicator icon alone, so the button
  // face does not turn.
  UIButton* b = ui::Button(parent, "OnFlipClicked", kUIAtlas, face, "", ui::kLeft, pos, {side, side}, nullptr);
  flip = b->node()->AddComponent<EditorFlip>();
  b->onClick = [flip] { flip->OnFlipClicked(); };
  UIImage* icon =
      ui::Image(b->node(), "indicator", kUIAtlas, "icon_flip", ui::kCenter, {0, 2}, {side * 0.62f, side * 0.62f});
  icon->preserveAspect = true;
  icon->raycastTarget = false;
  flip->indicator = icon->node();
  flip->board = board;
  return flip;
}

}  // namespace editorui
