#pragma once
#include "services/DialogComponent.h"

namespace rt {
class UIText;
}

// The rating prompt: five stars open the store page and the player counts as rated. The game
// scene pops it when a level is set up (WormGameScene::MaybeShowRate).
class CorvaleRateComponent : public DialogComponent {
 public:
  static constexpr const char* kViewPath = "Prefabs/RateView";

  rt::UIText* lbTitle = nullptr;
  rt::UIText* lbInfo = nullptr;

  static CorvaleRateComponent* CreateAndPop();

  void OnFiveStarClicked();
  void OnCloseClicked();

  // Registers the view template under kGamePrefix + kViewPath.
  static void RegisterTemplate();
};
