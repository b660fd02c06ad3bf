#pragma once
#include <array>
#include <functional>
#include <string>

#include "services/DialogComponent.h"

namespace rt {
class UIText;
}

// The slot view of a video reward: counts through random numbers of a range and stops on the
// value drawn beforehand, then closes itself. It has no buttons. The store's video flows open it.
class LuckySpinComponent : public DialogComponent {
 public:
  // Registered without the game's resource prefix.
  static constexpr const char* kViewPath = "Prefabs/SlotView";
  static constexpr int kSpinCount = 10;
  static constexpr double kStepSeconds = 0.3;
  static constexpr double kHoldSeconds = 1.0;  // the final value stays this long

  rt::UIText* lblMulti = nullptr;
  rt::UIText* lblRange = nullptr;
  int multiNum = 1;
  int spinCount = 0;
  std::array<int, 2> range{0, 0};  // lowest and highest number shown
  std::function<void()> randomEndCallback;

  // Opens the spin stopping on `multi`; endCallback runs after the view has closed.
  static LuckySpinComponent* CreateAndPop(int multi, std::array<int, 2> range, std::function<void()> endCallback);
  static void RegisterTemplate();

  void InitWith(int multi, std::array<int, 2> range, std::function<void()> endCallback);
  void Step();

 private:
  void Finish();
};
