#pragma once
#include <functional>
#include <optional>
#include <string>

#include "config/ConfigTypes.h"
#include "runtime/PersistentSingleton.h"
#include "services/AdsManager.h"

struct SkinConfig;

// The store: turns rewarded videos into rewards and hands out the small reward dialogs.
class StoreMan : public PersistentSingleton<StoreMan>, public IAdListener {
 public:
  // Name of the store's object; rewarded videos are shown under it as placement.
  static constexpr const char* kObjectName = "StoreMan";
  // What a video without a result handler pays, and the lack-of-diamonds video.
  static constexpr int kWatchAdsDiamonds = 50;
  // Wait after a video closes before its payout is settled.
  static constexpr double kPayoutDelaySeconds = 0.5;
  static constexpr const char* kGameName = "Corvale";

  // Test and development switch, kept by this store (so it goes with the engine). Unset (the
  // default), requests go to the ad network. Set, the ad network is not asked: every request is
  // answered at once, as a video watched to the end (true, with the usual payout) or one that did
  // not pay out (false).
  std::optional<bool> rewardVideoResult;
  // Requests made to this store, and the reward name of the last one.
  int rewardVideoRequests = 0;
  std::string lastRewardName;

  std::string rewardVideoName;
  std::function<void(bool)> watchAdsAction;
  bool isRewarded = false;

  void SingletonInit() override;
  void OnDestroy() override;

  // Registers the store as the ad manager's listener; again changes nothing.
  void Init();
  // Shows a rewarded video under rewardName; resultAction (may be empty) learns whether it paid
  // out. Without a handler a paid video gives the default 50 diamonds.
  void CheckAndShowRewardVideo(const std::string& rewardName, std::function<void(bool)> resultAction);
  // The two video rewards of a surprise size, drawn before the video and revealed by the spin.
  // Random diamonds: after the spin the reward dialog shows "+n"; callback(n) once that closes.
  // The caller adds the diamonds. A video that does not pay out gives callback(0), no spin.
  // Random multiplier: callback(multi) once the spin has closed, or callback(0).
  void CheckAndGetRandomDiamonds(const std::string& watchName, std::function<void(int)> callback);
  void CheckAndGetRandomMulti(const std::string& name, std::function<void(int)> callback);

  // IAdListener
  void OnRewardedVideoFinished(bool rewarded) override;
  void OnInterstitialAdEnd(const std::string& channelName) override;
  void OnShowVideoAdBegin() override;
  void OnShowVideoAdEnd() override;

  // The reward dialog with a diamond and "+count"; on closing adds the diamonds, then runs end.
  void ShowDiamondsDlg(int count, std::function<void()> end = nullptr);
  // The reward dialog with the item's picture and "+count"; on closing adds the items, then end.
  void ShowGetProItemDlg(ItemType type, int count, std::function<void()> end = nullptr);

  // Skins: a random unlock paid with diamonds, and a skin bought or given.
  void OnRandomSkinOwned(const SkinConfig& skinCfg, int unlockDiamonds, ItemType itemType);
  void ClaimSkin(int skinId, ItemType itemType);

 private:
  void Payout();
  void FinishWithoutPayout();
};
