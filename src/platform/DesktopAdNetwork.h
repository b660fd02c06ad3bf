#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/AdSdk.h"
#include "runtime/Node.h"
#include "runtime/Scheduler.h"

namespace platform {

// The ad network of the desktop build: house ads that load after a short wait on the game clock,
// full-screen ads drawn as an overlay on top of everything, and a banner strip. Every callback is
// queued and delivered from the frame loop.
//
// Headless, a full-screen ad closes itself when its length has passed (as if watched and closed);
// a script may close it earlier with `click btnAdClose`. In a window the player closes it.
class DesktopAdNetwork : public AdSdk {
 public:
  static constexpr const char* kNetworkName = "Desktop House";
  static constexpr const char* kShortName = "DesktopAds";
  // Storage int: non-zero makes every load fail ("No Fill").
  static constexpr const char* kFailLoadsKey = "dev_ads_fail_loads";

  struct Settings {
    double initSeconds = 0.3;
    double loadSeconds = 1.5;
    double interstitialSeconds = 5;
    double rewardedSeconds = 5;
    double bannerRefreshSeconds = 30;
    double bannerCollapseSeconds = 1;
    // Unset: closes itself unless running in a window.
    std::optional<bool> autoClose;
  };

  // How the next full-screen show goes wrong, for exercising the error paths.
  enum class ShowFault { None, DisplayFails, Throws };

  DesktopAdNetwork();
  ~DesktopAdNetwork() override;
  DesktopAdNetwork(const DesktopAdNetwork&) = delete;
  DesktopAdNetwork& operator=(const DesktopAdNetwork&) = delete;

  Settings settings;

  // Loads fail while this is on or the storage setting is non-zero.
  void SetFailLoads(bool fail) { failLoads_ = fail; }
  bool LoadsFail() const;
  void FailNextShow(ShowFault fault) { showFault_ = fault; }
  // The next `count` initialisations report the SDK as not initialised.
  void FailInitializations(int count) { failInits_ = count; }

  // What is on screen.
  bool IsFullscreenAdShowing() const;
  bool IsBannerVisible() const;  // shown and filled with an ad
  // Closes the full-screen ad as its close button does.
  void CloseFullscreenAd();
  // Game times (microseconds) at which loads were asked for, per format.
  const std::vector<int64_t>& LoadRequests(AdFormat format) const { return loadRequests_[Index(format)]; }
  // Last values the SDK was given.
  const std::string& sdkKey() const { return sdkKey_; }
  const std::string& userId() const { return userId_; }
  bool hasUserConsent() const { return consent_; }
  bool isAgeRestrictedUser() const { return ageRestricted_; }
  bool doNotSell() const { return doNotSell_; }
  bool verboseLogging() const { return verbose_; }
  float bannerWidthDp() const { return banner_.widthDp; }
  BannerPosition bannerPosition() const { return banner_.position; }
  rt::Color bannerBackground() const { return banner_.background; }
  std::string bannerExtraParameter(const std::string& key) const;

  static bool IsValidSdkKey(const std::string& key);
  static bool IsValidAdUnitId(const std::string& id);

  // AdSdk
  std::string ShortName() const override { return kShortName; }
  void SetSdkKey(const std::string& key) override { sdkKey_ = key; }
  void SetUserId(const std::string& userId) override { userId_ = userId; }
  void SetHasUserConsent(bool consent) override { consent_ = consent; }
  void SetIsAgeRestrictedUser(bool restricted) override { ageRestricted_ = restricted; }
  void SetDoNotSell(bool doNotSell) override { doNotSell_ = doNotSell; }
  void SetVerboseLogging(bool on) override { verbose_ = on; }
  void InitializeSdk() override;
  bool IsInitialized() const override { return initialized_; }
  bool IsTablet() const override;

  void LoadInterstitial(const std::string& adUnitId) override { Load(AdFormat::Interstitial, adUnitId); }
  bool IsInterstitialReady(const std::string& adUnitId) const override {
    return Ready(AdFormat::Interstitial, adUnitId);
  }
  void ShowInterstitial(const std::string& adUnitId, const std::string& placement) override {
    ShowFullscreen(AdFormat::Interstitial, adUnitId, placement);
  }
  void LoadRewardedAd(const std::string& adUnitId) override { Load(AdFormat::Rewarded, adUnitId); }
  bool IsRewardedAdReady(const std::string& adUnitId) const override { return Ready(AdFormat::Rewarded, adUnitId); }
  void ShowRewardedAd(const std::string& adUnitId, const std::string& placement) override {
    ShowFullscreen(AdFormat::Rewarded, adUnitId, placement);
  }

  void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
  void SetBannerExtraParameter(const std::string& adUnitId, const std::string& key, const std::string& value) override;
  void SetBannerBackgroundColor(const std::string& adUnitId, rt::Color color) override;
  void SetBannerWidth(const std::string& adUnitId, float widthDp) override;
  void UpdateBannerPosition(const std::string& adUnitId, BannerPosition position) override;
  void ShowBanner(const std::string& adUnitId) override;
  void HideBanner(const std::string& adUnitId) override;

 private:
  enum class SlotState { Empty, Loading, Ready };
  struct Slot {
    SlotState state = SlotState::Empty;
    AdInfo info;
  };
  struct Showing {
    AdFormat format = AdFormat::Interstitial;
    std::string adUnitId;
    AdInfo info;
    rt::NodeRef view;
  };
  struct BannerState {
    std::string adUnitId;
    bool created = false;
    bool loading = false;
    bool loaded = false;
    bool shown = false;
    BannerPosition position = BannerPosition::BottomCenter;
    float widthDp = 320;
    rt::Color background{0, 0, 0, 0};
    std::map<std::string, std::string> extras;
    AdInfo info;
    rt::NodeRef view;
  };

  static int Index(AdFormat f) { return static_cast<int>(f); }
  rt::Node* Host();
  void Post(std::function<void()> fn);
  void Drain();
  rt::TimerId After(double seconds, std::function<void()> fn);
  AdInfo MakeInfo(AdFormat format, const std::string& adUnitId);

  void Load(AdFormat format, const std::string& adUnitId);
  bool Ready(AdFormat format, const std::string& adUnitId) const;
  FullscreenAdEvents& Events(AdFormat format);
  void ShowFullscreen(AdFormat format, const std::string& adUnitId, const std::string& placement);
  void OnFullscreenComplete();
  void OnFullscreenClicked();

  void LoadBanner();
  void ScheduleBannerRefresh();
  void RefreshBannerView();
  void OnBannerClicked();

  rt::NodeRef host_;
  std::deque<std::function<void()>> queue_;
  std::string sdkKey_, userId_;
  bool consent_ = false, ageRestricted_ = false, doNotSell_ = false, verbose_ = true;
  bool initialized_ = false;
  bool initializing_ = false;
  int failInits_ = 0;
  bool failLoads_ = false;
  ShowFault showFault_ = ShowFault::None;
  std::map<std::string, Slot> slots_[2];  // by format, then ad unit
  std::vector<int64_t> loadRequests_[3];
  std::optional<Showing> showing_;
  BannerState banner_;
  int creativeSerial_ = 0;
};

}  // namespace platform
