/*
 * Runs the first level's hints: a marker that follows the level's stored points, and a hand placed
 * above the Run button. Both are skipped on other levels. The marker's node is wired in and only
 * switched on or off, while the hand is instantiated on first need and reused.
 */
#include "board/GuideController.h"

#include "board/BoardView.h"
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

void GuideController::ShowGuide() {
  if (!ndGuide) return;
  if (scene_.config.id != kGuideLevel) {
    ndGuide->SetActive(false);
    return;
  }
  ndGuide->SetActive(true);
  if (auto* path = ndGuide->GetComponent<GuidePath>()) {
    path->pathPoints = ConvertToPathPoints();
    path->DoStart();
  }
}

std::vector<rt::Vec2> GuideController::ConvertToPathPoints() const {
  std::vector<rt::Vec2> points;
  const LevelConfig& config = scene_.config;
  // With no stored solution the list stays empty, and GuidePath then leaves the marker where it
  // is.
  if (!config.points) return points;
  const BoardView::Extent& maxSize = scene_.board.maxSize;
  for (const BrickPos& p : *config.points) {
    // Cells become positions around the board's middle: column 0 lands half a cell right of
    // -maxSize.x / 2, and row 1 half a cell above -maxSize.y / 2 - 1.
    double x = (p.x + 0.5) * BoardView::kCellSize - maxSize.x / 2;
    double y = (p.y - 0.5) * BoardView::kCellSize - maxSize.y / 2 - 1;
    points.push_back({static_cast<float>(x), static_cast<float>(y)});
  }
  return points;
}

void GuideController::ShowGuideHand() {
  if (scene_.config.id != kGuideLevel) return;
  if (showedHandGuide) {
    if (ndHandGuide) ndHandGuide->SetActive(true);
    return;
  }
  showedHandGuide = true;
  ShowHandGuideAnim();
}

void GuideController::ShowHandGuideAnim() {
  if (!scene_.btnRun) return;
  rt::Node* run = scene_.btnRun->node();
  ndHandGuide = rt::Resources::Instantiate(ElementTemplates::kHandGuide2, run->parent());
  if (!ndHandGuide) return;
  ndHandGuide->localScale = {1, 1, 1};
  // The hand shares Run's parent, so local positions can be added: Run at y 0 puts it at 150.
  ndHandGuide->localPosition = run->localPosition + rt::Vec3{0, kHandAboveRun, 0};
}

void GuideController::Hide() {
  if (ndGuide) ndGuide->SetActive(false);
  if (ndHandGuide) ndHandGuide->SetActive(false);
}
