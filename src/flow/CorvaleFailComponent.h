#pragma once
#include <functional>
#include <string>

#include "config/GamePrefix.h"
#include "flow/CorvaleSuccessComponent.h"
#include "services/DialogComponent.h"

namespace rt {
class Node;
class UIText;
}  // namespace rt

// The dialog after a lost level: restart, skip the level for a video, or a video for a random
// number of diamonds (as often as the player likes).
class CorvaleFailComponent : public DialogComponent {
 public:
  static constexpr const char* kViewPath = "Prefabs/FailView";
  static constexpr const char* kSkipVideo = "skip";
  static constexpr const char* kDiamondsVideo = "fail";

  int levelId = 0;
  std::function<void()> restartCallback;
  bool isClaiming = false;

  rt::UIText* lblWatchAdsDiamondsText = nullptr;
  rt::UIText* lblLevel = nullptr;
  rt::Node* endEffect = nullptr;
  std::string diamondTemplate = GamePath(CorvaleSuccessComponent::kDiamondPath);

  // Opens the dialog for a lost level; restart runs after the restart button closes it.
  static CorvaleFailComponent* CreateAndPop(int levelId, std::function<void()> restart);
  // Registers this view and the flying diamond, replacing whatever held those paths.
  static void RegisterTemplate();

  void InitWith(int levelId, std::function<void()> restart);

  void OnRestartClicked();
  // The restart without the click sound.
  void OnRestart();
  void OnSkipClicked();
  void WatchAdsClaimClicked();
  void OnCloseClicked();
  void HomeClicked();

  void ShowClaimAnim(rt::Vec3 start, int rewardDiamonds, std::function<void()> endAction);

  // Closes the dialog and removes the bottom banner.
  void Close() override;
  void OnDestroy() override;

 private:
  bool bannerShown_ = false;
};
