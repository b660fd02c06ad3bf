#pragma once
#include <functional>
#include <string>
#include <vector>

#include "runtime/Math.h"

namespace platform {

enum class AdFormat { Interstitial, Rewarded, Banner };

// What the SDK tells about one ad.
struct AdInfo {
  std::string adUnitIdentifier;
  AdFormat format = AdFormat::Interstitial;
  std::string networkName;  // the network that served it, e.g. "Desktop House"
  std::string networkPlacement;
  std::string placement;  // as passed to Show
  std::string creativeIdentifier;
  double revenue = 0;  // USD for this impression
};

struct AdError {
  int code = 0;
  std::string message;
};

struct AdReward {
  std::string label;
  int amount = 0;
};

struct SdkConfiguration {
  bool isSuccessfullyInitialized = false;
  std::string countryCode;
};

enum class BannerPosition { TopCenter, BottomCenter };

// A list of subscribers. Emitting works on a copy, so a handler may subscribe others.
template <typename... Args>
class AdSignal {
 public:
  using Fn = std::function<void(Args...)>;
  AdSignal& operator+=(Fn fn) {
    fns_.push_back(std::move(fn));
    return *this;
  }
  void Emit(Args... args) const {
    auto copy = fns_;
    for (auto& fn : copy)
      if (fn) fn(args...);
  }
  size_t size() const { return fns_.size(); }
  void Clear() { fns_.clear(); }

 private:
  std::vector<Fn> fns_;
};

struct FullscreenAdEvents {
  AdSignal<const std::string&, const AdInfo&> OnAdLoadedEvent;
  AdSignal<const std::string&, const AdError&> OnAdLoadFailedEvent;
  AdSignal<const std::string&, const AdInfo&> OnAdDisplayedEvent;
  AdSignal<const std::string&, const AdError&, const AdInfo&> OnAdDisplayFailedEvent;
  AdSignal<const std::string&, const AdInfo&> OnAdClickedEvent;
  AdSignal<const std::string&, const AdInfo&> OnAdHiddenEvent;
  AdSignal<const std::string&, const AdInfo&> OnAdRevenuePaidEvent;
};

struct RewardedAdEvents : FullscreenAdEvents {
  AdSignal<const std::string&, const AdReward&, const AdInfo&> OnAdReceivedRewardEvent;
};

struct BannerAdEvents {
  AdSignal<const std::string&, const AdInfo&> OnAdLoadedEvent;
  AdSignal<const std::string&, const AdError&> OnAdLoadFailedEvent;
  AdSignal<const std::string&, const AdInfo&> OnAdClickedEvent;
  AdSignal<const std::string&, const AdInfo&> OnAdRevenuePaidEvent;
  AdSignal<const std::string&, const AdInfo&> OnAdExpandedEvent;
  AdSignal<const std::string&, const AdInfo&> OnAdCollapsedEvent;
};

// The ad mediation SDK. Every event is raised from the frame loop on the main thread, never
// from inside the call that caused it.
class AdSdk {
 public:
  virtual ~AdSdk() = default;

  AdSignal<const SdkConfiguration&> OnSdkInitializedEvent;
  FullscreenAdEvents Interstitial;
  RewardedAdEvents Rewarded;
  BannerAdEvents Banner;
  // Impression-level revenue of every format, for the analytics SDK.
  AdSignal<const AdInfo&> OnAdRevenuePaidEvent;

  // The SDK's own short name, as analytics shows it for loads that found no network.
  virtual std::string ShortName() const = 0;

  virtual void SetSdkKey(const std::string& key) = 0;
  virtual void SetUserId(const std::string& userId) = 0;
  virtual void SetHasUserConsent(bool consent) = 0;
  virtual void SetIsAgeRestrictedUser(bool restricted) = 0;
  virtual void SetDoNotSell(bool doNotSell) = 0;
  virtual void SetVerboseLogging(bool on) = 0;
  // Raises OnSdkInitializedEvent when done, successful or not.
  virtual void InitializeSdk() = 0;
  virtual bool IsInitialized() const = 0;
  virtual bool IsTablet() const = 0;

  // Loads throw std::invalid_argument for an ad unit id the SDK cannot use.
  virtual void LoadInterstitial(const std::string& adUnitId) = 0;
  virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
  virtual void ShowInterstitial(const std::string& adUnitId, const std::string& placement) = 0;

  virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
  virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
  virtual void ShowRewardedAd(const std::string& adUnitId, const std::string& placement) = 0;

  // A banner loads as soon as it is created and refreshes itself; it is visible only when shown.
  virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
  virtual void SetBannerExtraParameter(const std::string& adUnitId, const std::string& key,
                                       const std::string& value) = 0;
  virtual void SetBannerBackgroundColor(const std::string& adUnitId, rt::Color color) = 0;
  virtual void SetBannerWidth(const std::string& adUnitId, float widthDp) = 0;
  virtual void UpdateBannerPosition(const std::string& adUnitId, BannerPosition position) = 0;
  virtual void ShowBanner(const std::string& adUnitId) = 0;
  virtual void HideBanner(const std::string& adUnitId) = 0;
};

}  // namespace platform
