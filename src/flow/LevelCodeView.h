#pragma once
#include <functional>
#include <string>

#include "services/DialogComponent.h"

namespace rt {
class Node;
class UIInputField;
class UIText;
}  // namespace rt

// A level as a share code: shown after it went to the clipboard, or entered to play a level a
// friend made, with no server involved.
class LevelCodeView : public DialogComponent {
 public:
  static constexpr const char* kShareViewPath = "Prefabs/Editor/ShareCodeView";
  static constexpr const char* kPasteViewPath = "Prefabs/Editor/PasteCodeView";

  rt::UIText* lblCode = nullptr;          // share: the code
  rt::UIInputField* codeField = nullptr;  // paste: what the player pasted or typed
  rt::UIText* lblError = nullptr;         // paste: why the code does not play
  std::string code;

  // Puts the code on the clipboard and shows it.
  static LevelCodeView* ShowShare(const std::string& code);
  // The paste entry; a code that plays starts the level.
  static LevelCodeView* ShowPaste();
  static void RegisterTemplates();

  void CopyClicked();
  void PasteClicked();
  void PlayClicked();
  void OnCloseClicked();

  // Decodes and checks a pasted code; on success the level is the draft of the creation screen and
  // is tried at once. Otherwise the player's message.
  static std::string PlayCode(const std::string& text);
};
