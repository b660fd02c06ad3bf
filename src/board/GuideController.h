#pragma once
#include <vector>

#include "runtime/Math.h"

namespace rt {
class Node;
}

class WormGameScene;

// The level-1 guide: the marker tracing the solution before the first stake, and the hand over
// the Run button once a stroke has ended.
class GuideController {
 public:
  explicit GuideController(WormGameScene& scene) : scene_(scene) {}
  GuideController(const GuideController&) = delete;
  GuideController& operator=(const GuideController&) = delete;

  // Wired by the scene builder; the hand is made on first need.
  rt::Node* ndGuide = nullptr;
  rt::Node* ndHandGuide = nullptr;
  bool showedHandGuide = false;

  void ShowGuide();
  std::vector<rt::Vec2> ConvertToPathPoints() const;
  void ShowGuideHand();
  void ShowHandGuideAnim();
  // The first stake: marker and hand go away.
  void Hide();

 private:
  WormGameScene& scene_;
};
