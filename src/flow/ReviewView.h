#pragma once
#include <optional>
#include <vector>

#include "flow/ServerLevelConfig.h"
#include "runtime/Component.h"

namespace rt {
class Node;
}  // namespace rt

// The moderator's buttons over a level played in review mode: approve, reject or recommend it
// (sent without waiting for the answer), move on, play it again, or back to the review list.
class ReviewView : public rt::Component {
 public:
  static constexpr const char* kCompleted = "Review Completed,\nTry To Get New Levels!";

  // The level under review, as the scene started with it.
  std::optional<ServerLevelConfig> serverConfig;
  // The scene's own buttons that these stand in for.
  std::vector<rt::Node*> replaces;
  // Its own home and retry buttons on the top bar.
  rt::Node* ndReviewTop = nullptr;

  void Start() override;

  void OnApprovedClicked();
  void OnDeleteClicked();
  void OnRecommendClicked();
  void OnNextClicked();
  void RetryClicked();
  void OnHomeClicked();

  // On to the next level of the list, or the end of the review.
  void EnterNext();

  // The overlay on the game scene's canvas, hidden; `bar` is the top bar it puts its home and
  // retry buttons on.
  static rt::Node* Build(rt::Node* canvas, rt::Node* bar, std::vector<rt::Node*> replaces);

 private:
  // Moving on has begun: later presses wait for the next scene.
  bool leaving_ = false;
};
