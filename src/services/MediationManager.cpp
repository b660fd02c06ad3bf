/*
 * Carries ad requests from the game to the mediation SDK and the SDK's events back to the game and
 * to analytics. Init stores the three unit ids, subscribes to the events and starts the SDK; the
 * first loads begin in OnSdkInitializedEvent. Interstitials and rewarded videos then run in a
 * loop: a load ends in a loaded event or a delayed retry, and a hidden or failed display starts
 * the next load. The unit ids also act as filters, since the interstitial and rewarded handlers
 * ignore events of other units. The banner keeps its own flags and the last AdInfo, which
 * ShowBanner and HideBanner need for their ad events.
 */
#include "services/MediationManager.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/DesktopAdNetwork.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Storage.h"

// Build setting: the mediation SDK key (AppConstant.MediationSdkKey). The fallback is for
// development builds only.
#ifndef CORVALE_MEDIATION_SDK_KEY
#define CORVALE_MEDIATION_SDK_KEY \
  "corvale_desktop_development_key_not_for_release_builds_0000000000000000000000000000000"
#endif

using platform::AdFormat;
using platform::AdInfo;

// The switch has no default, so a compiler can warn when a new enumerator is missing here. The
// return after it covers a value cast from outside the enum.
const char* AdActionName(AdAction action) {
  switch (action) {
    case AdAction::Undefined: return "undefined";
    case AdAction::Clicked: return "clicked";
    case AdAction::Show: return "show";
    case AdAction::FailedShow: return "failed-show";
    case AdAction::RewardReceived: return "reward-received";
    case AdAction::Loaded: return "loaded";
  }
  return "undefined";
}

MediationManager::MediationManager() = default;
MediationManager::~MediationManager() = default;

// Built on first use, so UseSdk can put another SDK in place before the desktop network is
// created. The manager owns the object; a reference taken from here ends with the next UseSdk.
platform::AdSdk& MediationManager::sdk() {
  if (!sdk_) sdk_ = std::make_unique<platform::DesktopAdNetwork>();
  return *sdk_;
}

// The new SDK has none of our handlers yet, so the flag is cleared and the next Init subscribes
// again. Handing over null makes sdk() build the desktop network at its next call.
void MediationManager::UseSdk(std::unique_ptr<platform::AdSdk> sdk) {
  sdk_ = std::move(sdk);
  subscribed_ = false;
}

// Gives 2^attempt: the first failure waits 2 s and the fifth 32 s. An attempt of 0 or below gives
// 1 s, and from 40 on the delay stays the same.
double MediationManager::RetryDelaySeconds(int32_t attempt) {
  // Unbounded doubling; the cap only keeps the microsecond count finite (2^40 s is 35000 years).
  return std::ldexp(1.0, std::clamp(attempt, 0, 40));
}

void MediationManager::Log(const std::string& text) const {
  if (IsDebug) rt::LogInfo(text);
}

void MediationManager::Notify(const AdInfoCallbacks& list, const AdInfo& info) {
  // Subscribers run from a copy, because one that adds or removes an entry in the public list
  // would otherwise invalidate the loop's iterators. Such a change takes effect from the next
  // event.
  auto copy = list;
  for (auto& fn : copy)
    if (fn) fn(info);
}

// Both overloads end here. Load failures call it directly with the SDK's short name, as their
// handlers receive no AdInfo.
void MediationManager::SendAdEvent(AdAction action, AdFormat format, const std::string& network,
                                   const std::string& unit) {
  if (analytics.adEvent) analytics.adEvent(AdEvent{action, format, network, unit});
}

void MediationManager::SendAdEvent(AdAction action, AdFormat format, const AdInfo& info) {
  std::string network = info.networkName;
  // Spaces become hyphens, so "Some Network" is reported as "Some-Network". An empty name is
  // replaced after that, which means analytics gets a non-empty network name from this overload.
  std::replace(network.begin(), network.end(), ' ', '-');
  if (network.empty()) network = "Default";
  SendAdEvent(action, format, network, info.adUnitIdentifier);
}

void MediationManager::SendDesignEvent(const std::string& name) {
  if (analytics.designEvent) analytics.designEvent(name);
}

void MediationManager::Subscribe() {
  // Init may run more than once. Without this guard a second run would attach every handler twice,
  // and one failed load would then count as two attempts and schedule two reloads.
  if (subscribed_) return;
  subscribed_ = true;
  platform::AdSdk& s = sdk();
  // The handlers capture this without a matching removal, which relies on the manager owning the
  // SDK that holds them. The generic parameters take their types from each event.
  s.OnSdkInitializedEvent += [this](auto& config) { OnSdkInitializedEvent(config); };

  s.Interstitial.OnAdLoadedEvent += [this](auto& unit, auto& info) { OnInterstitialLoadedEvent(unit, info); };
  s.Interstitial.OnAdLoadFailedEvent += [this](auto& unit, auto& err) { OnInterstitialLoadFailedEvent(unit, err); };
  s.Interstitial.OnAdDisplayedEvent += [this](auto& unit, auto& info) { OnInterstitialDisplayedEvent(unit, info); };
  s.Interstitial.OnAdClickedEvent += [this](auto& unit, auto& info) { OnInterstitialClickedEvent(unit, info); };
  s.Interstitial.OnAdHiddenEvent += [this](auto& unit, auto& info) { OnInterstitialHiddenEvent(unit, info); };
  s.Interstitial.OnAdDisplayFailedEvent +=
      [this](auto& unit, auto& err, auto& info) { OnInterstitialAdFailedToDisplayEvent(unit, err, info); };
  s.Interstitial.OnAdRevenuePaidEvent += [this](auto& unit, auto& info) { OnInterstitialRevenuePaidEvent(unit, info); };

  s.Rewarded.OnAdLoadedEvent += [this](auto& unit, auto& info) { OnRewardedAdLoadedEvent(unit, info); };
  s.Rewarded.OnAdLoadFailedEvent += [this](auto& unit, auto& err) { OnRewardedAdLoadFailedEvent(unit, err); };
  s.Rewarded.OnAdDisplayedEvent += [this](auto& unit, auto& info) { OnRewardedAdDisplayedEvent(unit, info); };
  s.Rewarded.OnAdClickedEvent += [this](auto& unit, auto& info) { OnRewardedAdClickedEvent(unit, info); };
  s.Rewarded.OnAdHiddenEvent += [this](auto& unit, auto& info) { OnRewardedAdHiddenEvent(unit, info); };
  s.Rewarded.OnAdReceivedRewardEvent +=
      [this](auto& unit, auto& reward, auto& info) { OnRewardedAdReceivedRewardEvent(unit, reward, info); };
  s.Rewarded.OnAdDisplayFailedEvent +=
      [this](auto& unit, auto& err, auto& info) { OnRewardedAdFailedToDisplayEvent(unit, err, info); };
  s.Rewarded.OnAdRevenuePaidEvent += [this](auto& unit, auto& info) { OnRewardedAdRevenuePaidEvent(unit, info); };

  s.Banner.OnAdLoadedEvent += [this](auto& unit, auto& info) { OnBannerAdLoadedEvent(unit, info); };
  s.Banner.OnAdLoadFailedEvent += [this](auto& unit, auto& err) { OnBannerAdLoadFailedEvent(unit, err); };
  s.Banner.OnAdClickedEvent += [this](auto& unit, auto& info) { OnBannerAdClickedEvent(unit, info); };
  s.Banner.OnAdRevenuePaidEvent += [this](auto& unit, auto& info) { OnBannerAdRevenuePaidEvent(unit, info); };
  s.Banner.OnAdExpandedEvent += [this](auto& unit, auto& info) { OnBannerAdExpandedEvent(unit, info); };
  s.Banner.OnAdCollapsedEvent += [this](auto& unit, auto& info) { OnBannerAdCollapsedEvent(unit, info); };

  // Impression-level revenue goes straight to analytics.
  s.OnAdRevenuePaidEvent += [this](const AdInfo& info) {
    if (analytics.adRevenue) analytics.adRevenue(info);
  };
}

void MediationManager::Init(const std::string& bannerId, const std::string& interstitialId,
                            const std::string& rewardedId) {
  // The ids are set before anything is started, because the load calls pass them to the SDK and
  // the handlers compare incoming events with them.
  bannerAdsId = bannerId;
  interstitialAdsId = interstitialId;
  rewardedAdsId = rewardedId;
  // Subscribing comes before InitializeSdk so that the initialized event finds its handler even if
  // the SDK raises it inside that call. Missing it would mean that no ad is ever loaded.
  Subscribe();

  platform::AdSdk& s = sdk();
  s.SetHasUserConsent(true);
  s.SetIsAgeRestrictedUser(false);
  s.SetDoNotSell(false);
  s.SetUserId(deviceIdentifier ? deviceIdentifier() : rt::Storage::GetString("deviceId"));

  s.SetSdkKey(CORVALE_MEDIATION_SDK_KEY);
  s.InitializeSdk();
  s.SetVerboseLogging(false);
}

// Starts the first load of the three formats. The event alone does not count as success: while the
// SDK reports itself uninitialized, InitializeSdk is called again after 20 seconds, and its next
// event leads back here for another check.
void MediationManager::OnSdkInitializedEvent(const platform::SdkConfiguration&) {
  if (!sdk().IsInitialized()) {
    Log("Init Sdk Wait");
    rt::Delay(
        20, [this] { sdk().InitializeSdk(); }, node());
    return;
  }
  LoadInterstitial();
  LoadRewardedVideo();
  LoadBannerAds();
}

// Interstitials.

void MediationManager::LoadInterstitial() {
  // An exception ends here with a log line, visible only when IsDebug is on, and schedules
  // nothing. The back-off is driven by the load-failed event alone. This method also runs from
  // delayed calls and SDK handlers, which therefore never see the exception.
  try {
    sdk().LoadInterstitial(interstitialAdsId);
  } catch (const std::exception&) {
    Log("Failed Load Interstitials : Please Check Ad Unit");
  }
}

bool MediationManager::IsInterstitialReady() { return sdk().IsInterstitialReady(interstitialAdsId); }

void MediationManager::ShowInterstitial(const std::string& placementName) {
  // With no ad loaded the request is dropped without an event or an error, so callers who need to
  // know ask IsInterstitialReady first.
  if (!IsInterstitialReady()) return;
  try {
    sdk().ShowInterstitial(interstitialAdsId, placementName);
  } catch (const std::exception& e) {
    SendDesignEvent("Error:UserQuitBeforeEndingAd");
    Log(std::string("ShowInterstitial Error:") + e.what());
    // Rethrows the same exception after reporting it, so callers must be ready to catch it.
    // ShowRewardedVideo differs here and keeps its exceptions to itself.
    throw;
  }
}

void MediationManager::OnInterstitialLoadedEvent(const std::string& adUnitId, const AdInfo& info) {
  if (adUnitId != interstitialAdsId) return;
  // A successful load ends the row of failures, so the next failure waits 2 s again instead of
  // continuing the doubling.
  _interstitialRetryAttempt = 0;
  SendAdEvent(AdAction::Loaded, AdFormat::Interstitial, info);
}

void MediationManager::OnInterstitialLoadFailedEvent(const std::string& adUnitId, const platform::AdError&) {
  if (adUnitId != interstitialAdsId) return;
  // Counted before the delay is computed, so the first failure already uses attempt 1. After three
  // failures in a row the waits have been 2, 4 and 8 s.
  ++_interstitialRetryAttempt;
  rt::Delay(
      RetryDelaySeconds(_interstitialRetryAttempt), [this] { LoadInterstitial(); }, node());
  SendAdEvent(AdAction::FailedShow, AdFormat::Interstitial, sdk().ShortName(), "default");
}

void MediationManager::OnInterstitialDisplayedEvent(const std::string& adUnitId, const AdInfo& info) {
  if (adUnitId != interstitialAdsId) return;
  Notify(OnInterstitialAdDisplayed, info);
  SendAdEvent(AdAction::Show, AdFormat::Interstitial, info);
}

void MediationManager::OnInterstitialClickedEvent(const std::string& adUnitId, const AdInfo& info) {
  if (adUnitId != interstitialAdsId) return;
  SendAdEvent(AdAction::Clicked, AdFormat::Interstitial, info);
}

void MediationManager::OnInterstitialHiddenEvent(const std::string& adUnitId, const AdInfo& info) {
  if (adUnitId != interstitialAdsId) return;
  // The shown ad is used up, so its replacement is requested before the subscribers run and has
  // the longest possible time to load.
  LoadInterstitial();
  Notify(OnInterstitialAdDismissed, info);
  SendAdEvent(AdAction::Undefined, AdFormat::Interstitial, info);
}

void MediationManager::OnInterstitialAdFailedToDisplayEvent(const std::string& adUnitId, const platform::AdError&,
                                                            const AdInfo& info) {
  if (adUnitId != interstitialAdsId) return;
  Notify(OnInterstitialAdFailDisplayed, info);
  SendAdEvent(AdAction::FailedShow, AdFormat::Interstitial, info);
  LoadInterstitial();
}

void MediationManager::OnInterstitialRevenuePaidEvent(const std::string& adUnitId, const AdInfo& info) {
  if (adUnitId != interstitialAdsId) return;
  SendAdEvent(AdAction::Show, AdFormat::Interstitial, info);
}

// Rewarded videos.

void MediationManager::LoadRewardedVideo() {
  try {
    sdk().LoadRewardedAd(rewardedAdsId);
  } catch (const std::exception&) {
    Log("Failed Load Rewarded : Please Check Ad Unit");
  }
}

bool MediationManager::IsRewardedReady() { return sdk().IsRewardedAdReady(rewardedAdsId); }

// Reports the outcome through the callback: true from the reward event, false from a failed
// display. Closing the video does not call it; OnRewardedDismissed subscribers learn of that.
void MediationManager::ShowRewardedVideo(std::function<void(bool)> rewardedCallBack,
                                         const std::string& rewardedPlacementName) {
  // Stored before the show call, so an event raised while ShowRewardedAd is still running already
  // finds the callback of this request and not the previous one.
  _rewardedCallback = std::move(rewardedCallBack);
  if (!IsRewardedReady()) {
    // The placement becomes part of the event name: for "Shop" this sends
    // "RewardedNoAdShop:NoAdReady", and a successful call below sends "RewardedShop:succeeded".
    // That second event means only that ShowRewardedAd returned without throwing, not that a
    // reward was earned.
    SendDesignEvent("RewardedNoAd" + rewardedPlacementName + ":NoAdReady");
    return;
  }
  try {
    sdk().ShowRewardedAd(rewardedAdsId, rewardedPlacementName);
    SendDesignEvent("Rewarded" + rewardedPlacementName + ":succeeded");
  } catch (const std::exception& e) {
    SendDesignEvent("RewardedError" + rewardedPlacementName + ":UserQuitBeforeEndingAd");
    Log(std::string("Show Rewarded Video Error:") + e.what());
  }
}

void MediationManager::OnRewardedAdLoadedEvent(const std::string& adUnitId, const AdInfo& info) {
  if (adUnitId != rewardedAdsId) return;
  _rewardedRetryAttempt = 0;
  SendAdEvent(AdAction::Loaded, AdFormat::Rewarded, info);
}

void MediationManager::OnRewardedAdLoadFailedEvent(const std::string& adUnitId, const platform::AdError&) {
  if (adUnitId != rewardedAdsId) return;
  // Rewarded videos have their own counter, so failures of one format do not lengthen the waits of
  // the other.
  ++_rewardedRetryAttempt;
  rt::Delay(
      RetryDelaySeconds(_rewardedRetryAttempt), [this] { LoadRewardedVideo(); }, node());
  SendAdEvent(AdAction::FailedShow, AdFormat::Rewarded, sdk().ShortName(), "Default");
}

void MediationManager::OnRewardedAdDisplayedEvent(const std::string& adUnitId, const AdInfo& info) {
  if (adUnitId != rewardedAdsId) return;
  Notify(OnRewardedDisplayed, info);
  SendAdEvent(AdAction::Show, AdFormat::Rewarded, info);
}

void MediationManager::OnRewardedAdClickedEvent(const std::string& adUnitId, const AdInfo& info) {
  if (adUnitId != rewardedAdsId) return;
  SendAdEvent(AdAction::Clicked, AdFormat::Rewarded, info);
}

void MediationManager::OnRewardedAdHiddenEvent(const std::string& adUnitId, const AdInfo& info) {
  if (adUnitId != rewardedAdsId) return;
  LoadRewardedVideo();
  Notify(OnRewardedDismissed, info);
  SendAdEvent(AdAction::Undefined, AdFormat::Rewarded, info);
}

void MediationManager::OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const platform::AdReward&,
                                                       const AdInfo& info) {
  if (adUnitId != rewardedAdsId) return;
  // An empty callback is allowed and skipped, since calling an empty std::function would throw.
  // The reward's own data is not passed on; the caller learns only that it was earned.
  if (_rewardedCallback) _rewardedCallback(true);
  SendAdEvent(AdAction::RewardReceived, AdFormat::Rewarded, info);
}

void MediationManager::OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const platform::AdError&,
                                                        const AdInfo& info) {
  if (adUnitId != rewardedAdsId) return;
  LoadRewardedVideo();
  if (_rewardedCallback) _rewardedCallback(false);
  SendAdEvent(AdAction::FailedShow, AdFormat::Rewarded, info);
}

void MediationManager::OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& info) {
  if (adUnitId != rewardedAdsId) return;
  SendAdEvent(AdAction::Show, AdFormat::Rewarded, info);
}

// Banner.

void MediationManager::LoadBannerAds() {
  platform::AdSdk& s = sdk();
  try {
    // The banner must be created before its settings are applied, so a failure returns early and
    // leaves them out.
    s.CreateBanner(bannerAdsId, platform::BannerPosition::BottomCenter);
  } catch (const std::exception&) {
    Log("Failed Load Banner : Please Check Ad Unit");
    return;
  }
  s.SetBannerExtraParameter(bannerAdsId, "adaptive_banner", "false");
  // Alpha 0 makes the background fully transparent, so the game stays visible around the ad.
  s.SetBannerBackgroundColor(bannerAdsId, rt::Color(0, 0, 0, 0));
  s.SetBannerWidth(bannerAdsId, s.IsTablet() ? 800 : 400);
}

bool MediationManager::IsBannerReady() { return _isBannerLoaded; }

void MediationManager::UpdateBannerPos(platform::BannerPosition pos) { sdk().UpdateBannerPosition(bannerAdsId, pos); }

void MediationManager::ShowBanner() {
  // A request before the banner has loaded is dropped.
  if (!_isBannerLoaded || _isBannerShowing || _showBannerAsked) return;
  sdk().ShowBanner(bannerAdsId);
  // Both flags are set here and cleared together in HideBanner, so repeated calls in between
  // neither reach the SDK nor send a second event.
  _showBannerAsked = true;
  _isBannerShowing = true;
  if (bannerAdsInfo) SendAdEvent(AdAction::Show, AdFormat::Banner, *bannerAdsInfo);
}

// Has no guard: each call reaches the SDK and resets the flags, so ShowBanner works again
// afterwards. The ad event is sent once a banner has loaded, even if none was showing.
void MediationManager::HideBanner() {
  sdk().HideBanner(bannerAdsId);
  _showBannerAsked = false;
  _isBannerShowing = false;
  if (bannerAdsInfo) SendAdEvent(AdAction::Undefined, AdFormat::Banner, *bannerAdsInfo);
}

void MediationManager::OnBannerAdLoadedEvent(const std::string& adUnitId, const AdInfo& info) {
  if (adUnitId != bannerAdsId) return;
  _isBannerLoaded = true;
  // Kept because ShowBanner and HideBanner receive no AdInfo of their own. Each later load
  // replaces it, so their events name the network of the latest banner.
  bannerAdsInfo = info;
  SendAdEvent(AdAction::Loaded, AdFormat::Banner, info);
}

void MediationManager::OnBannerAdLoadFailedEvent(const std::string& adUnitId, const platform::AdError&) {
  if (adUnitId != bannerAdsId) return;
  SendAdEvent(AdAction::FailedShow, AdFormat::Banner, sdk().ShortName(), "Default");
}

void MediationManager::OnBannerAdClickedEvent(const std::string&, const AdInfo& info) {
  SendAdEvent(AdAction::Clicked, AdFormat::Banner, info);
}

void MediationManager::OnBannerAdRevenuePaidEvent(const std::string&, const AdInfo& info) {
  SendAdEvent(AdAction::Show, AdFormat::Banner, info);
}

void MediationManager::OnBannerAdExpandedEvent(const std::string& adUnitId, const AdInfo&) {
  if (adUnitId != bannerAdsId) return;
  Log("Banner ad expanded");
}

void MediationManager::OnBannerAdCollapsedEvent(const std::string& adUnitId, const AdInfo&) {
  if (adUnitId != bannerAdsId) return;
  Log("Banner ad collapsed");
}
