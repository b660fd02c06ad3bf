#pragma once
#include <functional>
#include <string>

#include "config/GamePrefix.h"
#include "runtime/Component.h"

namespace rt {
class UIText;
}

// A short text toast in the middle of the screen: pops in, stays, drifts up and fades out, then
// destroys itself. It is not a dialog: no stack, no overlay, no dialog events.
class TipsComponent : public rt::Component {
 public:
  static constexpr const char* kPath = CORVALE_GAME_PREFIX "Prefabs/TipsView";
  // Time from the pop until the fade starts, and the fade's length.
  static constexpr double kShowSeconds = 1.0;
  static constexpr double kFadeSeconds = 0.5;
  static constexpr double kPopInSeconds = 0.2;

  rt::UIText* lbTips = nullptr;  // may be absent in a template
  std::function<void()> closeAction;

  // Shows `tips`; `end` runs once the toast is gone.
  static TipsComponent* CreateAndPop(const std::string& tips, std::function<void()> end = nullptr);

  void InitWith(const std::string& tips, std::function<void()> end);
  // Places the toast at the screen centre on top of the canvas and plays its animation.
  void Popup();
  // End of the toast's animation: destroys it, then runs closeAction.
  void OnAnimEnd();

  // Registers the view template under kPath.
  static void RegisterTemplate();

  // Toasts popped since the process started, and the last text shown.
  static inline int popCount = 0;
  static inline std::string lastTips;

 private:
  void PlayAnim();
  bool ended_ = false;
};
