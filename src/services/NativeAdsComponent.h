#pragma once
#include <string>

#include "runtime/Component.h"

// Holds a screen's native-ad slot: asks for the ad when the screen starts, takes it away while
// dialogs cover the screen and asks again when the last one has closed.
class NativeAdsComponent : public rt::Component {
 public:
  static constexpr const char* kAdName = "ads";

  int offsetY = 0;     // set by the screen
  int popedCount = 0;  // dialogs opened over the screen and not yet closed

  void Start() override;
  void OnDestroy() override;

  void OnDialogPoped();
  void OnDialogClosed();

 private:
  void ShowAd();
};
