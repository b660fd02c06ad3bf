#pragma once
#include "runtime/Component.h"

// A shared button that goes back to the selection screen. The game clock has no time scale to
// reset: it always runs at one.
class BackComponent : public rt::Component {
 public:
  static constexpr const char* kTargetScene = "SelectScene";
  void OnBackClicked();
};
