// The level-1 guide: the marker tracing the solution, and the hand over the Run button.
#include "board/ElementTemplates.h"
#include "board/GuidePath.h"
#include "board/WormGameScene.h"
#include "runtime/Node.h"
#include "runtime/Resources.h"
#include "runtime/UIButton.h"

namespace {
constexpr int kGuideLevel = 1;
constexpr float kHandAboveRun = 150;
}  // namespace

void WormGameScene::ShowGuide() {
  if (!ndGuide) return;
  // Other levels switch the guide node off, in case it was left active.
  if (config.id != kGuideLevel) {
    ndGuide->SetActive(false);
    return;
  }
  ndGuide->SetActive(true);
  if (auto* path = ndGuide->GetComponent<GuidePath>()) {
    // The points go in before DoStart, so the marker starts with this level's path.
    path->pathPoints = ConvertToPathPoints();
    path->DoStart();
  }
}

std::vector<rt::Vec2> WormGameScene::ConvertToPathPoints() const {
  std::vector<rt::Vec2> points;
  if (!config.points) return points;
  for (const BrickPos& p : *config.points) {
    // Moves the origin to the middle of the board. With a cell size of 1 and a board of 8 by 10,
    // cell (3, 4) gives x = 3.5 - 4 = -0.5 and y = 3.5 - 5 - 1 = -2.5.
    double x = (p.x + 0.5) * kCellSize - maxSize.x / 2;
    double y = (p.y - 0.5) * kCellSize - maxSize.y / 2 - 1;
    points.push_back({static_cast<float>(x), static_cast<float>(y)});
  }
  return points;
}

void WormGameScene::ShowGuideHand() {
  if (config.id != kGuideLevel) return;
  // The hand is created once; later strokes only switch it on again.
  if (showedHandGuide) {
    if (ndHandGuide) ndHandGuide->SetActive(true);
    return;
  }
  showedHandGuide = true;
  ShowHandGuideAnim();
}

void WormGameScene::ShowHandGuideAnim() {
  if (!btnRun) return;
  rt::Node* run = btnRun->node();
  // Sharing the button's parent lets the hand use the button's local position directly.
  ndHandGuide = rt::Resources::Instantiate(ElementTemplates::kHandGuide2, run->parent());
  if (!ndHandGuide) return;
  ndHandGuide->localScale = {1, 1, 1};
  ndHandGuide->localPosition = run->localPosition + rt::Vec3{0, kHandAboveRun, 0};
}
