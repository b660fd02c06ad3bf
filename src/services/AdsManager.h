#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/AdSdk.h"
#include "runtime/Math.h"
#include "runtime/PersistentSingleton.h"

// Interstitial places.
enum class AdsPlace : int { Pass = 1, Home = 2, BackGround = 3, Refresh = 4 };
// The enumeration name, as in logs: "Pass", "Home", "BackGround", "Refresh".
std::string AdsPlaceEnumName(AdsPlace place);

struct AdPlaceInfo {
  int32_t interval = 0;      // ms between two interstitials at this place
  int64_t lastShowTime = 0;  // ms of the game clock
};

// Receiver of ad outcomes (the store).
class IAdListener {
 public:
  virtual ~IAdListener() = default;
  virtual void OnRewardedVideoFinished(bool isRewarded) = 0;
  virtual void OnInterstitialAdEnd(const std::string& channelName) = 0;
  virtual void OnShowVideoAdBegin() = 0;
  virtual void OnShowVideoAdEnd() = 0;
};

// Pacing of interstitials, the banner and rewarded videos, on top of MediationManager.
class AdsManager : public PersistentSingleton<AdsManager> {
 public:
  // Pauses between an interstitial and the next one, and after a rewarded video.
  static constexpr int64_t kMinInterstitialGapMs = 5000;
  static constexpr int64_t kRewardedBlockSeconds = 10;

  std::map<AdsPlace, AdPlaceInfo> adPlaceMap;
  IAdListener* adListener = nullptr;
  int64_t disableInterstitialTime = 0;
  int64_t lastInterstitialTime = 0;
  int64_t lastRewardedTime = 0;
  AdsPlace currentPlace = AdsPlace::Pass;
  bool enabledInterstitialAd = true;
  std::function<void()> interstitialFinishAction;
  int32_t bannerAdsLimitLevel = 0;
  int32_t interstitialAdsLimitLevel = 0;
  bool canResumeMusic = false;

  // AppConstant.CurrentGameName, as ad analytics report it.
  std::string currentGameName = "Corvale";
  // The audio player's switches and music controls. Unset: effects and music read as off.
  struct Audio {
    std::function<bool()> isEffectOn;
    std::function<bool()> isMusicOn;
    std::function<void()> stopAllEffects;
    std::function<void()> pauseMusics;
    std::function<void()> resumeMusics;
  } audio;

  // Once at start-up with the default interval in seconds.
  void Init(int32_t defaultIntervalSeconds);
  void SetAdInterval(int32_t seconds);
  void SetBannerAdsLimitLevel(int32_t level) { bannerAdsLimitLevel = level; }
  void SetInterstitialAdsLimitLevel(int32_t level) { interstitialAdsLimitLevel = level; }
  int32_t GetInterstitialAdsLimitLevel() const { return interstitialAdsLimitLevel; }
  void SetAdListener(IAdListener* listener) { adListener = listener; }

  // "top" shows the banner at the top centre, anything else at the bottom centre.
  void ShowBannerAd(const std::string& placement);
  void RemoveBannerAd(const std::string& placement);

  bool IsInterstitialAdReady(const std::string& placement);
  bool CanShowInterstitial(AdsPlace place);
  // True when an interstitial was started; endCallback then runs once when it ends or fails. When
  // false the callback is not run.
  bool ShowInterstitial(AdsPlace place, std::function<void()> endCallback);
  bool IsInterstitialDisabled();
  void DisableInterstitialWithTime(int64_t seconds);
  void EnabledInterstitial(bool enabled) { enabledInterstitialAd = enabled; }
  void SetInterstitialShowed(AdsPlace place);

  bool IsRewardVideoReady();
  void ShowRewardVideoAd(const std::string& placement);

  // "pass", "home", "background", "refresh"; "default" for anything else.
  static std::string GetAdsPlaceName(AdsPlace place);

  // Native ads are not served.
  bool IsShowNativeAd() { return false; }
  void ShowNativeAd(const std::string& /*name*/, rt::Vec2 /*offset*/) {}
  void RemoveNativeAd(const std::string& /*name*/) {}
  bool IsShowBannerAds() { return false; }

  // Mediation callbacks.
  void OnAdFinished(const platform::AdInfo& info);
  void OnAdFailDisplay(const platform::AdInfo& info);
  void OnShowVideoAdBegin(const platform::AdInfo& info);
  void OnShowVideoAdEnd(const platform::AdInfo& info);
  void OnVideoAdFinished(bool isRewarded);
  void PauseAudio();
  void ResumeAudio();

  // The game clock in ms.
  static int64_t Now();

 private:
  void RunFinishAction();
  int PlayerLevel();
};
