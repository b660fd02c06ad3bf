#pragma once
#include <functional>
#include <string>

#include "config/GamePrefix.h"
#include "runtime/Math.h"
#include "services/DialogComponent.h"

namespace rt {
class Node;
class UIText;
}  // namespace rt
enum class ItemType : int;

// The dialog after a won level: pays the first-win diamonds (or a multiple of them through a
// video; on a replay a video pays a random amount), settles a skin lent for a trial, may offer a
// free skin, then goes on through the continuation the game scene passed in.
class CorvaleSuccessComponent : public DialogComponent {
 public:
  static constexpr const char* kViewPath = "Prefabs/SuccessView";
  // One flying diamond of the claim animation, shared with the fail dialog.
  static constexpr const char* kDiamondPath = "Prefabs/ResultDiamond";
  static constexpr const char* kBannerPlace = "bottom";
  static constexpr const char* kMultiVideo = "success_multi";
  static constexpr const char* kDiamondsVideo = "success_diamonds";
  static constexpr int kClaimCoins = 10;
  static constexpr double kClaimEndWait = 0.5;
  static constexpr double kRateDelay = 0.5;

  int levelId = 0;
  bool hasReward = false;
  int diamondCount = 0;
  std::function<void()> callback;
  bool isClaiming = false;

  rt::Node* ndReward = nullptr;
  rt::UIText* lblReward = nullptr;
  rt::UIText* lblWatchAdsDiamondsText = nullptr;
  rt::UIText* lblLevel = nullptr;
  rt::Node* ndReplay = nullptr;    // shown instead of the reward on a replay
  rt::Node* ndMultiBar = nullptr;  // the multiplier bar, with the reward only
  rt::Node* startEffect = nullptr;
  rt::Node* endEffect = nullptr;
  std::string diamondTemplate = GamePath(kDiamondPath);

  // Opens the dialog for a won level; c runs when the player goes on (not on close or home).
  static CorvaleSuccessComponent* CreateAndPop(int levelId, bool reward, std::function<void()> c);
  // Registers this view and the flying diamond, replacing whatever held those paths.
  static void RegisterTemplate();

  void InitWith(int levelId, bool reward, std::function<void()> c);

  void OnNextClicked();
  void WatchAdsClaimClicked();
  void OnCloseClicked();
  void HomeClicked();

  // Flies the diamonds from `start` to endEffect, adds them when the first arrives, and runs
  // endAction 0.5 s after the last; a reward of 0 runs endAction at once.
  void ShowClaimAnim(rt::Vec3 start, int rewardDiamonds, std::function<void()> endAction);
  void AfterClaim();
  void AfterCheckTrySkin();

  // Closes the dialog and removes the bottom banner.
  void Close() override;
  void OnDestroy() override;

  // The claim animation of both result dialogs, played on `dialog`.
  static void PlayClaimAnim(DialogComponent* dialog, rt::Node* endEffect, const std::string& diamondTemplate,
                            rt::Vec3 start, int rewardDiamonds, const std::string& reason,
                            std::function<void()> endAction);
  // Where a coin under `host` stands when it is over `effect` (the host's centre without one).
  static rt::Vec3 EffectPosition(rt::Node* host, rt::Node* effect);
  // Shows the bottom banner and removes it again.
  static void ShowBanner();
  static void RemoveBanner();
  // Leaves for the home screen.
  static void LoadHome();

 private:
  // Closes, then runs the continuation.
  void Finish();
  // Settles the trial of one family through the purchase offer, then finishes.
  void SettleTrySkin(int skinId, ItemType type);

  bool bannerShown_ = false;
  std::string claimReason_;
};
