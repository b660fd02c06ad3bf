#pragma once
#include <functional>

#include "services/DialogComponent.h"

namespace rt {
class UIText;
}

// "Not enough diamonds": a rewarded video for 50 diamonds.
class LackDiamondsComponent : public DialogComponent {
 public:
  static constexpr const char* kViewPath = "Prefabs/GetMoreDiamondView";
  static constexpr const char* kVideoName = "lack_diamonds";

  rt::UIText* diamondText = nullptr;
  std::function<void()> endAction;

  // Opens the dialog; action (may be empty) runs when it closes.
  static LackDiamondsComponent* CreateAndPop(std::function<void()> action);

  // Starts the video; a payout gives 50 diamonds through the reward dialog and then closes this one.
  void OnOkClicked();
  void OnCloseClicked();
  // Runs endAction, then removes the dialog.
  void Close() override;

  static void RegisterTemplate();
};
