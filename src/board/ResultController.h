#pragma once

namespace rt {
class Node;
}

class ElementView;
class WormGameScene;

// The end of a play: the win or lose mark, booking the result, and the delayed interstitial and
// result dialog.
class ResultController {
 public:
  // Waits of the result sequences, in seconds.
  static constexpr double kWinAdsDelay = 0.4;
  static constexpr double kWinDialogDelay = 0.4;
  static constexpr double kFailAdsDelay = 2.0;
  static constexpr double kFailDialogDelay = 0.3;

  explicit ResultController(WormGameScene& scene) : scene_(scene) {}
  ResultController(const ResultController&) = delete;
  ResultController& operator=(const ResultController&) = delete;

  // Wired by the scene builder.
  rt::Node* ndWin = nullptr;
  rt::Node* ndLose = nullptr;
  // The sheep the win or lose mark stands under, once one is shown.
  ElementView* markSheep = nullptr;

  // The run's result; the mark goes under the given sheep (the rules say which).
  void OnWin(ElementView* markSheep = nullptr);
  void OnFail(ElementView* markSheep = nullptr);
  void DelayShowAds(bool hasReward);
  void DelayShowWin(bool hasReward);
  void ShowWinDialog(bool hasReward);
  void DelayShowFailAds();
  void DelayShowFail();
  // A try of the level-creation screen: its own dialogs, after a moment.
  void DelayShowEditorTry(bool won);

 private:
  void PlaceMark(rt::Node* mark, ElementView* sheep);
  void ReportResult(bool won, bool hasReward);
  rt::Node* node() const;

  WormGameScene& scene_;
};
