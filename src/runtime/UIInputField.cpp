/*
 * Edits one line of text in the field that holds the focus, which a static pointer shared by all
 * fields records. Update turns touches into focus changes; typed bytes go from TypeText to Append,
 * which decodes them, filters each code point and reports the change. Enter, Escape, a touch
 * elsewhere and being hidden all finish in EndEdit. Show copies the value to the child text and
 * toggles the placeholder, and PlaceCaret measures the text to put a caret node after it.
 */
#include "runtime/UIInputField.h"

#include <SDL2/SDL_keycode.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "runtime/Engine.h"
#include "runtime/EventSystem.h"
#include "runtime/Node.h"
#include "runtime/Renderer.h"
#include "runtime/UIBuild.h"
#include "runtime/UIGraphic.h"
#include "runtime/UITransform.h"

namespace rt {
namespace {
// Decodes the code point at s[i]; returns its length in bytes (0 at the end). A stray byte
// counts as one code point of its own.
size_t NextCodePoint(const std::string& s, size_t i, uint32_t* cp) {
  if (i >= s.size()) return 0;
  auto b = static_cast<unsigned char>(s[i]);
  // The high bits of the lead byte give the length; a byte that fits no pattern counts as 1.
  size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
  // A sequence cut short by the end of the string is read as one byte, so the loop below stays
  // inside the string.
  if (i + len > s.size()) len = 1;
  uint32_t v = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (size_t k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    // Only the lead byte is consumed here, so the byte that broke the sequence is decoded afresh
    // on the next call.
    if ((c & 0xC0) != 0x80) {
      *cp = b;
      return 1;
    }
    // For the bytes C3 A9 the lead leaves 0x03, and (0x03 << 6) | 0x29 gives 0xE9.
    v = (v << 6) | (c & 0x3F);
  }
  *cp = v;
  return len;
}

int CodePointCount(const std::string& s) {
  int n = 0;
  uint32_t cp;
  for (size_t i = 0, len; (len = NextCodePoint(s, i, &cp)) > 0; i += len) ++n;
  return n;
}

// SDL text input is started and stopped only when the renderer is a window. The Exists test comes
// first so that a field destroyed after the engine does not reach Get().
bool InWindow() {
  if (!Engine::Exists()) return false;
  Renderer* r = Engine::Get().renderer();
  return r && r->isWindow();
}
}  // namespace

void UIInputField::Awake() {
  // A transparent target so a tap anywhere on the field lands.
  if (!node()->GetComponent<UIGraphic>()) node()->AddComponent<UIImage>()->color = Color(1, 1, 1, 0);
}

// Drops the focus without EndEdit, so no callback runs during destruction. Without this, focused_
// would point to a dead field.
void UIInputField::OnDestroy() {
  if (focused_ != this) return;
  focused_ = nullptr;
  if (InWindow()) SDL_StopTextInput();
}

bool UIInputField::IsInteractable() const {
  if (!interactable || !enabled) return false;
  for (const Node* n = node(); n; n = n->parent())
    if (auto* g = n->GetComponent<CanvasGroup>())
      if (!g->interactable) return false;
  return true;
}

// Checks the holder on each call and ends its edit, keeping the text, when it has been disabled or
// hidden. A call can therefore run onEndEdit; isFocused() compares pointers and does no such
// check.
UIInputField* UIInputField::focused() {
  UIInputField* f = focused_;
  if (f && (!f->enabled || !f->node() || f->node()->destroyed() || !f->node()->activeInHierarchy())) {
    f->EndEdit(false);  // hidden with its dialog
    return nullptr;
  }
  return f;
}

// Judges one code point against the text kept before it: the limit counts that text, and a minus
// sign passes in a number only when nothing precedes it.
bool UIInputField::Accepts(const std::string& current, uint32_t cp) const {
  if (cp < 0x20 || cp == 0x7F) return false;
  if (characterLimit > 0 && CodePointCount(current) >= characterLimit) return false;
  if (contentType == ContentType::IntegerNumber) return (cp >= '0' && cp <= '9') || (cp == '-' && current.empty());
  return true;
}

// Grows the result one code point at a time so that Accepts sees what was kept so far. In an
// IntegerNumber field "a-5-1" becomes "-51": the first minus still meets an empty result, the
// second does not.
std::string UIInputField::Filter(const std::string& value) const {
  std::string out;
  uint32_t cp;
  for (size_t i = 0, len; (len = NextCodePoint(value, i, &cp)) > 0; i += len)
    if (Accepts(out, cp)) out.append(value, i, len);
  return out;
}

void UIInputField::SetTextWithoutNotify(const std::string& value) {
  text_ = Filter(value);
  Show();
}

void UIInputField::SetText(const std::string& value) {
  std::string before = text_;
  SetTextWithoutNotify(value);
  // Compared after filtering, so a value that filters down to the current text does not notify.
  if (text_ != before && onValueChanged) onValueChanged(text_);
}

void UIInputField::Append(const std::string& utf8) {
  std::string before = text_;
  // Reports the whole call as one change, and not at all when the text ends as it began, as with
  // "a\b". Restarting the blink shows the caret right after typing.
  auto changed = [&] {
    if (text_ == before) return;
    before = text_;
    blinkStart_ = Engine::Get().NowMicros();
    Show();
    if (onValueChanged) onValueChanged(text_);
  };
  uint32_t cp;
  for (size_t i = 0, len; (len = NextCodePoint(utf8, i, &cp)) > 0; i += len) {
    if (cp == '\b') {
      RemoveLast();
    } else if (cp == '\n' || cp == '\r') {
      // Reported before the edit ends, so onValueChanged precedes onEndEdit. Whatever follows the
      // line break is dropped.
      changed();
      EndEdit(false);
      return;
    } else if (Accepts(text_, cp)) {
      text_.append(utf8, i, len);
    }
  }
  changed();
}

void UIInputField::RemoveLast() {
  if (text_.empty()) return;
  // Steps back over continuation bytes to the lead byte, so a character goes whole: in "aé", 3
  // bytes long, i moves from 2 to 1 and "a" remains.
  size_t i = text_.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
  text_.erase(i);
}

void UIInputField::ActivateInputField() {
  if (!IsInteractable() || focused_ == this) return;
  // The old holder has to finish while focused_ still points to it, since EndEdit returns at once
  // for a field without the focus.
  if (UIInputField* other = focused_) other->EndEdit(false);
  focused_ = this;
  textAtFocus_ = text_;
  wasCanceled_ = false;
  blinkStart_ = Engine::Get().NowMicros();
  if (InWindow()) {
    UIFrame f = UILayout::FrameOf(node());
    Rect lr = f.LocalRect();
    // The corners are taken as top-left and bottom-right because local y points up and screen y
    // down. SDL uses the rectangle to place input-method windows near the field.
    Vec2 a = UILayout::CanvasToScreen(f.toCanvas.Apply({lr.x, lr.y + lr.h}));
    Vec2 b = UILayout::CanvasToScreen(f.toCanvas.Apply({lr.x + lr.w, lr.y}));
    SDL_Rect r{static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x - a.x), static_cast<int>(b.y - a.y)};
    SDL_SetTextInputRect(&r);
    SDL_StartTextInput();
  }
  Show();
}

void UIInputField::EndEdit(bool canceled) {
  if (focused_ != this) return;
  // The focus and wasCanceled_ are settled before any callback, so a callback sees the field as
  // finished, can read how it ended, and a nested EndEdit does nothing.
  focused_ = nullptr;
  if (InWindow()) SDL_StopTextInput();
  wasCanceled_ = canceled;
  pressFinger_ = -1;
  if (canceled && text_ != textAtFocus_) {
    text_ = textAtFocus_;
    Show();
    if (onValueChanged) onValueChanged(text_);
  }
  Show();
  if (onEndEdit) onEndEdit(text_);
}

bool UIInputField::TypeText(const std::string& utf8) {
  UIInputField* f = focused();
  if (!f) return false;
  f->Append(utf8);
  return true;
}

bool UIInputField::Backspace() { return TypeText("\b"); }

bool UIInputField::SubmitFocused() {
  UIInputField* f = focused();
  if (!f) return false;
  f->EndEdit(false);
  return true;
}

bool UIInputField::CancelFocused() {
  UIInputField* f = focused();
  if (!f) return false;
  f->EndEdit(true);
  return true;
}

bool UIInputField::TakeKey(const KeyPress& key) {
  if (!focused()) return false;
  if (key.key == SDLK_BACKSPACE) Backspace();
  if (key.key == SDLK_RETURN || key.key == SDLK_KP_ENTER) SubmitFocused();
  // SDLK_AC_BACK is the Back button on Android, treated like Escape.
  if (key.key == SDLK_ESCAPE || key.key == SDLK_AC_BACK) CancelFocused();
  return true;
}

bool UIInputField::HitsMe(Vec2 screen) const {
  // Walks up from the node that was hit, so a touch on a child such as the text counts as one on
  // the field.
  for (Node* n = EventSystem::Raycast(screen); n; n = n->parent())
    if (n == node()) return true;
  return false;
}

void UIInputField::Update(float) {
  // Touch positions are in screen pixels, so the 12 canvas units are scaled: at a canvas scale of
  // 2 a finger may move 24 pixels and still tap.
  float slop = 12 * UILayout::CanvasScale();
  for (const Touch& t : Engine::Get().input().touches()) {
    if (t.phase == TouchPhase::Began) {
      if (HitsMe(t.position) && IsInteractable()) {
        // Going down only remembers the finger; the focus comes when that same finger lifts on the
        // field without having dragged.
        pressFinger_ = t.fingerId;
        pressStart_ = t.position;
      } else if (isFocused()) {
        EndEdit(false);  // a touch elsewhere
      }
    } else if (t.fingerId == pressFinger_) {
      if (t.phase == TouchPhase::Moved && (t.position - pressStart_).Length() > slop) {
        pressFinger_ = -1;  // a drag, not a tap
      } else if (t.phase == TouchPhase::Ended) {
        pressFinger_ = -1;
        if (HitsMe(t.position)) ActivateInputField();
      } else if (t.phase == TouchPhase::Cancelled) {
        pressFinger_ = -1;
      }
    }
  }
  // Repeated each frame so that a text or placeholder component assigned after the value still
  // catches up.
  Show();
  PlaceCaret();
}

bool UIInputField::caretVisible() const {
  if (!isFocused()) return false;
  if (caretBlinkRate <= 0) return true;
  // At 0.85 blinks per second the period is about 1.18 s, and the caret shows for the first 0.59 s
  // of it.
  double period = 1.0 / caretBlinkRate;
  double t = (Engine::Get().NowMicros() - blinkStart_) / 1e6;
  return std::fmod(t, period) < period / 2;
}

void UIInputField::Show() {
  if (textComponent && textComponent->text != text_) textComponent->text = text_;
  if (placeholder && placeholder->node()->activeSelf() != text_.empty()) placeholder->node()->SetActive(text_.empty());
}

void UIInputField::PlaceCaret() {
  if (!textComponent) return;
  if (!caret_) {
    caret_ = Engine::Get().CreateNode("Caret", textComponent->node());
    caret_->AddComponent<RectTransform>();
    auto* img = caret_->AddComponent<UIImage>();
    // Keeps the caret from catching touches meant for the field.
    img->raycastTarget = false;
  }
  bool on = caretVisible();
  caret_->SetActive(on);
  if (!on) return;
  caret_->GetComponent<UIImage>()->color = caretColor;
  const UIText& t = *textComponent;
  UIFrame f = UILayout::FrameOf(t.node());
  Rect lr = f.LocalRect();
  float w = 0;
  if (!text_.empty()) {
    float scale = UILayout::CanvasScale() * f.toCanvas.ScaleFactors().y;
    float h = t.fontSize * 1.2f;
    // An estimate for when no renderer can measure: 10 code points at size 36 give 198 units.
    w = t.fontSize * 0.55f * CodePointCount(text_);
    if (Renderer* r = Engine::Get().renderer(); r && scale > 0) {
      // Measured at the pixel size used on screen, then divided by the scale to return to canvas
      // units.
      Vec2 m = r->MeasureText(text_, std::max(4, static_cast<int>(std::lround(t.fontSize * scale))), t.bold);
      if (m.x > 0) w = m.x / scale, h = m.y / scale;
    }
    // Follows the shrinking of the text itself: a width of 800 in a rectangle of 400 is halved, so
    // the caret stays at the visible end.
    if (t.shrinkToFit && w > 0 && h > 0) w *= std::min({1.0f, lr.w / w, lr.h / h});
  }
  float x = t.align == UIText::Align::Left    ? lr.x + w + caretWidth / 2
            : t.align == UIText::Align::Right ? lr.x + lr.w - caretWidth / 2
                                              : lr.x + lr.w / 2 + w / 2 + caretWidth / 2;
  float h = std::min(lr.h, t.fontSize * 1.15f);
  float y = t.valign == UIText::VAlign::Top      ? lr.h / 2 - h / 2
            : t.valign == UIText::VAlign::Bottom ? -(lr.h / 2 - h / 2)
                                                 : 0;
  caret_->GetComponent<RectTransform>()->sizeDelta = {caretWidth, h};
  // x becomes an offset from the rectangle's centre, which y already is.
  caret_->localPosition = {x - (lr.x + lr.w / 2), y, 0};
}

namespace ui {
UIInputField* InputField(Node* parent, const std::string& name, const std::string& atlas, const std::string& sprite,
                         const std::string& placeholderText, Vec2 anchor, Vec2 pos, Vec2 size, float fontSize) {
  UIImage* bg = sprite.empty() ? Solid(parent, name, Color::Rgb(255, 255, 255), anchor, pos, size)
                               : Sliced(parent, name, atlas, sprite, anchor, pos, size);
  Node* n = bg->node();
  auto* field = n->AddComponent<UIInputField>();
  // Leaves 20 units free on each side and 6 above and below: a 300x60 field gives its text 260x48.
  Vec2 inner{size.x - 40, size.y - 12};
  UIText* ph = Text(n, "Placeholder", placeholderText, fontSize, Color::Rgb(150, 150, 150), kCenter, {0, 0}, inner);
  ph->align = UIText::Align::Left;
  UIText* t = Text(n, "Text", "", fontSize, Color::Rgb(40, 40, 40), kCenter, {0, 0}, inner);
  t->align = UIText::Align::Left;
  field->textComponent = t;
  field->placeholder = ph;
  field->caretColor = t->color;
  // Runs Show once the children are linked, so the placeholder is visible from the start.
  field->SetTextWithoutNotify("");
  return field;
}
}  // namespace ui

}  // namespace rt
