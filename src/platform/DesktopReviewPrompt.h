#pragma once
#include <functional>
#include <string>

namespace platform {

// The desktop's stand-in for the store's in-app review sheet: a card over the game that asks for a
// rating. Nothing leaves the game unless the player taps Rate; then `onRate` runs (the bridge
// opens the store page). "Not now" closes it. Headless it closes by itself after kHeadlessSeconds
// of game time, as if the player had chosen "Not now", unless a script answers first.
class DesktopReviewPrompt {
 public:
  static constexpr const char* kViewName = "DesktopReviewPrompt";
  // Above the game's dialogs and the banner, below a full-screen ad.
  static constexpr int kSortingOrder = 29500;
  static constexpr double kHeadlessSeconds = 10;

  // Shows the prompt for `appName`; false when there is no engine or one is already shown.
  static bool Show(const std::string& appName, std::function<void()> onRate);
  static bool IsShowing();
  // Closes it as "Not now" does.
  static void Close();
};

}  // namespace platform
