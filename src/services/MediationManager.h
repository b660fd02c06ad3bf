#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/AdSdk.h"
#include "runtime/PersistentSingleton.h"

// Actions of an ad event as the analytics SDK knows them.
enum class AdAction { Undefined, Clicked, Show, FailedShow, RewardReceived, Loaded };
const char* AdActionName(AdAction action);  // "undefined", "clicked", "show", "failed-show", ...

// One ad event for the analytics SDK.
struct AdEvent {
  AdAction action = AdAction::Undefined;
  platform::AdFormat format = platform::AdFormat::Interstitial;
  std::string networkName;
  std::string adUnitId;
};

// Wraps the ad mediation SDK: starts it, keeps one interstitial and one rewarded video loaded
// (retrying failed loads with exponential back-off), shows the banner, and hands every ad
// callback on to its subscribers and, as ad events, to analytics.
class MediationManager : public PersistentSingleton<MediationManager> {
 public:
  using AdInfoCallbacks = std::vector<std::function<void(const platform::AdInfo&)>>;

  // Switches the wrapper's own log lines on (AppConstant.IsDebug).
  static inline bool IsDebug = false;

  std::string bannerAdsId, interstitialAdsId, rewardedAdsId;
  AdInfoCallbacks OnInterstitialAdDisplayed, OnInterstitialAdDismissed, OnInterstitialAdFailDisplayed,
      OnRewardedDisplayed, OnRewardedDismissed;
  int32_t _interstitialRetryAttempt = 0;
  int32_t _rewardedRetryAttempt = 0;
  std::function<void(bool)> _rewardedCallback;
  bool _isBannerLoaded = false;
  bool _showBannerAsked = false;
  bool _isBannerShowing = false;
  std::optional<platform::AdInfo> bannerAdsInfo;

  // The analytics SDK as the wrapper uses it; unset parts are skipped.
  struct Analytics {
    std::function<void(const AdEvent&)> adEvent;
    std::function<void(const std::string&)> designEvent;
    // Impression-level revenue data of the mediation SDK.
    std::function<void(const platform::AdInfo&)> adRevenue;
  } analytics;
  // The device's unique identifier, given to the SDK as user id; unset reads the stored "deviceId".
  std::function<std::string()> deviceIdentifier;

  MediationManager();
  ~MediationManager() override;

  // The SDK in use: the desktop ad network unless another was handed over before Init.
  platform::AdSdk& sdk();
  void UseSdk(std::unique_ptr<platform::AdSdk> sdk);

  void Init(const std::string& bannerId, const std::string& interstitialId, const std::string& rewardedId);
  void LoadInterstitial();
  bool IsInterstitialReady();
  // Passes on what the SDK throws.
  void ShowInterstitial(const std::string& placementName);
  void LoadRewardedVideo();
  bool IsRewardedReady();
  void ShowRewardedVideo(std::function<void(bool)> rewardedCallBack, const std::string& rewardedPlacementName);
  void LoadBannerAds();
  bool IsBannerReady();
  void UpdateBannerPos(platform::BannerPosition pos);
  void ShowBanner();
  void HideBanner();

  // SDK callbacks.
  void OnSdkInitializedEvent(const platform::SdkConfiguration& config);
  void OnInterstitialLoadedEvent(const std::string& adUnitId, const platform::AdInfo& info);
  void OnInterstitialLoadFailedEvent(const std::string& adUnitId, const platform::AdError& error);
  void OnInterstitialDisplayedEvent(const std::string& adUnitId, const platform::AdInfo& info);
  void OnInterstitialClickedEvent(const std::string& adUnitId, const platform::AdInfo& info);
  void OnInterstitialHiddenEvent(const std::string& adUnitId, const platform::AdInfo& info);
  void OnInterstitialAdFailedToDisplayEvent(const std::string& adUnitId, const platform::AdError& error,
                                            const platform::AdInfo& info);
  void OnInterstitialRevenuePaidEvent(const std::string& adUnitId, const platform::AdInfo& info);
  void OnRewardedAdLoadedEvent(const std::string& adUnitId, const platform::AdInfo& info);
  void OnRewardedAdLoadFailedEvent(const std::string& adUnitId, const platform::AdError& error);
  void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const platform::AdInfo& info);
  void OnRewardedAdClickedEvent(const std::string& adUnitId, const platform::AdInfo& info);
  void OnRewardedAdHiddenEvent(const std::string& adUnitId, const platform::AdInfo& info);
  void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const platform::AdReward& reward,
                                       const platform::AdInfo& info);
  void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const platform::AdError& error,
                                        const platform::AdInfo& info);
  void OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const platform::AdInfo& info);
  void OnBannerAdLoadedEvent(const std::string& adUnitId, const platform::AdInfo& info);
  void OnBannerAdLoadFailedEvent(const std::string& adUnitId, const platform::AdError& error);
  void OnBannerAdClickedEvent(const std::string& adUnitId, const platform::AdInfo& info);
  void OnBannerAdRevenuePaidEvent(const std::string& adUnitId, const platform::AdInfo& info);
  void OnBannerAdExpandedEvent(const std::string& adUnitId, const platform::AdInfo& info);
  void OnBannerAdCollapsedEvent(const std::string& adUnitId, const platform::AdInfo& info);

  // Seconds before the next load after `attempt` failures in a row: 2, 4, 8, ...
  static double RetryDelaySeconds(int32_t attempt);

 private:
  void Subscribe();
  void Log(const std::string& text) const;
  void SendAdEvent(AdAction action, platform::AdFormat format, const platform::AdInfo& info);
  void SendAdEvent(AdAction action, platform::AdFormat format, const std::string& network, const std::string& unit);
  void SendDesignEvent(const std::string& name);
  static void Notify(const AdInfoCallbacks& list, const platform::AdInfo& info);

  std::unique_ptr<platform::AdSdk> sdk_;
  bool subscribed_ = false;
};
