#pragma once
#include "runtime/Component.h"

// A shared button that leaves for the level list.
class HomeButton : public rt::Component {
 public:
  static constexpr const char* kTargetScene = "LevelScene";
  void OnHomeClicked();
};
