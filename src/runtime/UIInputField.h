#pragma once
#include <functional>
#include <string>
#include "runtime/Input.h"

#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {

class Node;
class UIText;

// A one-line text entry. A tap on it gives it the focus (one field at a time); a touch that
// goes down anywhere else, Enter or Escape takes it away. Typed text arrives through TypeText:
// the window backend forwards SDL text input there, and tests and scripts call it directly.
// Editing happens at the end of the text.
class UIInputField : public Component {
 public:
  enum class ContentType { Standard, IntegerNumber };

  UIText* textComponent = nullptr;  // shows the value
  UIText* placeholder = nullptr;    // shown while the value is empty
  int characterLimit = 0;           // in code points; 0 = no limit
  ContentType contentType = ContentType::Standard;
  bool interactable = true;
  float caretBlinkRate = 0.85f;  // blinks per second
  float caretWidth = 3;          // canvas units
  Color caretColor = Color::Rgb(50, 50, 50);
  std::function<void(const std::string&)> onValueChanged;
  // When editing ends: Enter, Escape (after going back to the text it had), or a touch elsewhere.
  std::function<void(const std::string&)> onEndEdit;

  void Awake() override;
  void Update(float deltaSeconds) override;
  void OnDestroy() override;

  const std::string& text() const { return text_; }
  // Sets the value, cut to the limit and the content type.
  void SetText(const std::string& value);
  void SetTextWithoutNotify(const std::string& value);
  bool isFocused() const { return focused_ == this; }
  bool wasCanceled() const { return wasCanceled_; }  // the last edit ended with Escape
  bool IsInteractable() const;                       // own flag and every canvas group above
  void ActivateInputField();
  bool caretVisible() const;

  // The field that has the focus, or null.
  static UIInputField* focused();
  // Types into the focused field; false when none has the focus. '\b' deletes one code point,
  // '\n' submits; other control characters are dropped.
  static bool TypeText(const std::string& utf8);
  static bool Backspace();
  // Enter: ends editing of the focused field, keeping its text.
  static bool SubmitFocused();
  // Escape: puts back the text the field had when it got the focus, then ends editing.
  static bool CancelFocused();
  // A key while a field has the focus is the field's (Backspace, Enter, Escape act on it);
  // false when no field has the focus and the key is the game's.
  static bool TakeKey(const KeyPress& key);

 private:
  std::string Filter(const std::string& value) const;
  bool Accepts(const std::string& current, uint32_t codePoint) const;
  void Append(const std::string& utf8);
  void RemoveLast();
  void EndEdit(bool canceled);
  void Show();
  void PlaceCaret();
  bool HitsMe(Vec2 screen) const;

  static inline UIInputField* focused_ = nullptr;
  std::string text_;
  std::string textAtFocus_;
  bool wasCanceled_ = false;
  int pressFinger_ = -1;
  Vec2 pressStart_;
  int64_t blinkStart_ = 0;
  Node* caret_ = nullptr;
};

namespace ui {
// A field on a sliced picture (or plain white when `sprite` is empty) with "Text" and
// "Placeholder" children, both left-aligned.
UIInputField* InputField(Node* parent, const std::string& name, const std::string& atlas, const std::string& sprite,
                         const std::string& placeholderText, Vec2 anchor, Vec2 pos, Vec2 size, float fontSize = 36);
}  // namespace ui

}  // namespace rt
