/*
 * Simulates an ad network on the desktop: loads finish after a set delay, shows build views from
 * AdViews, and results come back through the AdSdk signals. Events are not raised inside a call
 * but go through Post into a queue, which the pump on the host node drains once a frame. A
 * full-screen ad has a slot per unit that goes from Empty to Loading to Ready and back to Empty
 * when shown; showing_ then tracks it until it closes. The single banner lives in banner_ and
 * reloads on its own timer.
 */
#include "platform/DesktopAdNetwork.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/AdViews.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Storage.h"
#include "runtime/SystemInfo.h"

namespace platform {
namespace {

// Runs the network's queued callbacks once a frame.
class AdCallbackPump : public rt::Component {
 public:
  std::function<void()> drain;
  void Update(float) override {
    if (drain) drain();
  }
};

const char* FormatName(AdFormat f) {
  switch (f) {
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    case AdFormat::Banner: return "banner";
  }
  return "ad";
}

double RevenueOf(AdFormat f) {
  switch (f) {
    case AdFormat::Interstitial: return 0.012;
    case AdFormat::Rewarded: return 0.025;
    case AdFormat::Banner: return 0.0006;
  }
  return 0;
}

const AdError kNoFill{204, "No Fill"};
const AdError kNotInitialized{-1, "The SDK is not initialised"};
const AdError kAlreadyShowing{-23, "Another full-screen ad is already showing"};
const AdError kNotReady{-24, "The ad is not ready"};
const AdError kDisplayFailed{-5001, "The ad failed to display"};

// Load, ShowFullscreen and CreateBanner call this first, so a bad id throws before any state
// changes.
void CheckAdUnit(const std::string& id) {
  if (!DesktopAdNetwork::IsValidAdUnitId(id))
    throw std::invalid_argument("\"" + id + "\" is not an ad unit id (16 hexadecimal digits)");
}
}  // namespace

DesktopAdNetwork::DesktopAdNetwork() { Host(); }

// Destroying the host also ends the pump, the views and the timers it owns, whose lambdas hold
// this.
DesktopAdNetwork::~DesktopAdNetwork() {
  if (!rt::Engine::Exists()) return;
  if (rt::Node* h = host_.Get()) rt::Engine::Get().Destroy(h);
}

// The lambda takes unsigned char because isalnum is undefined for negative values, which a plain
// char can hold.
bool DesktopAdNetwork::IsValidSdkKey(const std::string& key) {
  return key.size() == 86 &&
         std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

bool DesktopAdNetwork::IsValidAdUnitId(const std::string& id) {
  return id.size() == 16 && std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// Either the flag or the stored setting is enough. Both are read when a load finishes, not when it
// is requested, so a change also affects loads under way.
bool DesktopAdNetwork::LoadsFail() const { return failLoads_ || rt::Storage::GetInt(kFailLoadsKey, 0) != 0; }

bool DesktopAdNetwork::IsFullscreenAdShowing() const { return showing_.has_value(); }

bool DesktopAdNetwork::IsBannerVisible() const { return banner_.shown && banner_.loaded; }

std::string DesktopAdNetwork::bannerExtraParameter(const std::string& key) const {
  auto it = banner_.extras.find(key);
  return it == banner_.extras.end() ? "" : it->second;
}

// Compares the short side with the long one, so turning the screen changes nothing: 1080 x 1920
// gives 0.56, a phone, and 1536 x 2048 gives 0.75, a tablet.
bool DesktopAdNetwork::IsTablet() const {
  const rt::Engine& e = rt::Engine::Get();
  float w = static_cast<float>(e.ScreenWidth()), h = static_cast<float>(e.ScreenHeight());
  return std::min(w, h) / std::max(w, h) >= 0.6f;
}

// The host survives scene loads, owns the ad views and the timers, and pumps the callbacks. A new
// engine (tests make one per case) gets a new host.
rt::Node* DesktopAdNetwork::Host() {
  if (rt::Node* h = host_.Get()) return h;
  rt::Engine& e = rt::Engine::Get();
  rt::Node* h = e.CreateNode("DesktopAdNetwork");
  h->hidden = true;
  e.DontDestroyOnLoad(h);
  h->AddComponent<AdCallbackPump>()->drain = [this] { Drain(); };
  host_ = h->Ref();
  return h;
}

void DesktopAdNetwork::Post(std::function<void()> fn) {
  // Makes sure that a pump exists in the current engine; without one the queue would not be
  // drained.
  Host();
  queue_.push_back(std::move(fn));
}

void DesktopAdNetwork::Drain() {
  // What a callback posts goes out on the next frame.
  if (queue_.empty()) return;
  std::deque<std::function<void()>> batch;
  // Emptying queue_ before the callbacks run means that a Post made by one of them cannot disturb
  // the loop.
  batch.swap(queue_);
  for (auto& fn : batch) fn();
}

rt::TimerId DesktopAdNetwork::After(double seconds, std::function<void()> fn) {
  return rt::Delay(seconds, std::move(fn), Host());
}

// Each call uses up a creative serial, even for an ad that then fails to show. The placement is
// left for ShowFullscreen to fill in.
AdInfo DesktopAdNetwork::MakeInfo(AdFormat format, const std::string& adUnitId) {
  AdInfo info;
  info.adUnitIdentifier = adUnitId;
  info.format = format;
  info.networkName = kNetworkName;
  info.networkPlacement = std::string("house_") + FormatName(format);
  info.creativeIdentifier = "corvale-house-" + std::to_string(++creativeSerial_);
  info.revenue = RevenueOf(format);
  return info;
}

// A call made while a start is running is dropped; once that has finished, a new call runs the
// whole start again, so a failed one can be retried.
void DesktopAdNetwork::InitializeSdk() {
  if (initializing_) return;
  initializing_ = true;
  After(settings.initSeconds, [this] {
    initializing_ = false;
    bool keyOk = IsValidSdkKey(sdkKey_);
    if (!keyOk) rt::LogWarn("DesktopAdNetwork: the SDK key is not 86 letters, digits or underscores");
    // Tested before the count goes down, so a failInits_ of 2 makes two starts fail and lets the
    // third succeed if the key is valid.
    bool ok = keyOk && failInits_ <= 0;
    if (failInits_ > 0) --failInits_;
    initialized_ = ok;
    SdkConfiguration config{ok, rt::SystemInfo::Region()};
    Post([this, config] { OnSdkInitializedEvent.Emit(config); });
  });
}

// The cast gives both branches a common type. The reward event is not reachable through the base,
// so CloseFullscreenAd uses Rewarded directly.
FullscreenAdEvents& DesktopAdNetwork::Events(AdFormat format) {
  return format == AdFormat::Rewarded ? static_cast<FullscreenAdEvents&>(Rewarded) : Interstitial;
}

// The request time is recorded even if nothing comes of the call. A unit that is loading or ready
// ignores it without an event; a load that fails, or comes before initialisation, leaves the slot
// Empty so that the caller can try again.
void DesktopAdNetwork::Load(AdFormat format, const std::string& adUnitId) {
  CheckAdUnit(adUnitId);
  loadRequests_[Index(format)].push_back(rt::Engine::Get().NowMicros());
  Slot& slot = slots_[Index(format)][adUnitId];
  if (slot.state != SlotState::Empty) return;  // one ad per unit, loading or ready
  if (!initialized_) {
    Post([this, format, adUnitId] { Events(format).OnAdLoadFailedEvent.Emit(adUnitId, kNotInitialized); });
    return;
  }
  slot.state = SlotState::Loading;
  After(settings.loadSeconds, [this, format, adUnitId] {
    Slot& s = slots_[Index(format)][adUnitId];
    if (s.state != SlotState::Loading) return;
    if (LoadsFail()) {
      s.state = SlotState::Empty;
      if (verbose_) rt::LogInfo(std::string("DesktopAdNetwork: ") + FormatName(format) + " load failed: No Fill");
      Post([this, format, adUnitId] { Events(format).OnAdLoadFailedEvent.Emit(adUnitId, kNoFill); });
      return;
    }
    s.state = SlotState::Ready;
    s.info = MakeInfo(format, adUnitId);
    if (verbose_) rt::LogInfo(std::string("DesktopAdNetwork: ") + FormatName(format) + " loaded");
    // The event carries its own copy, since the slot may have changed by the time the queue is
    // drained.
    AdInfo info = s.info;
    Post([this, format, adUnitId, info] { Events(format).OnAdLoadedEvent.Emit(adUnitId, info); });
  });
}

// Uses find so that asking about an unknown unit creates no slot.
bool DesktopAdNetwork::Ready(AdFormat format, const std::string& adUnitId) const {
  const auto& slots = slots_[Index(format)];
  auto it = slots.find(adUnitId);
  return it != slots.end() && it->second.state == SlotState::Ready;
}

void DesktopAdNetwork::ShowFullscreen(AdFormat format, const std::string& adUnitId, const std::string& placement) {
  CheckAdUnit(adUnitId);
  // The fault is cleared before the throw, so it hits a single call.
  if (showFault_ == ShowFault::Throws) {
    showFault_ = ShowFault::None;
    throw std::runtime_error("no window to attach the ad view to");
  }
  Slot& slot = slots_[Index(format)][adUnitId];
  AdInfo info = slot.state == SlotState::Ready ? slot.info : MakeInfo(format, adUnitId);
  info.placement = placement;
  auto failed = [this, format, adUnitId, info](AdError error) {
    Post([this, format, adUnitId, info, error] { Events(format).OnAdDisplayFailedEvent.Emit(adUnitId, error, info); });
  };
  // Both checks come before the slot is emptied, so a show refused because another ad is up leaves
  // a ready ad ready.
  if (showing_) return failed(kAlreadyShowing);
  if (slot.state != SlotState::Ready) return failed(kNotReady);
  slot.state = SlotState::Empty;  // an ad is shown once
  // Reached only with a ready ad, so this fault uses up the ad as well as itself.
  if (showFault_ == ShowFault::DisplayFails) {
    showFault_ = ShowFault::None;
    return failed(kDisplayFailed);
  }

  bool rewarded = format == AdFormat::Rewarded;
  double seconds = rewarded ? settings.rewardedSeconds : settings.interstitialSeconds;
  rt::Node* view = BuildFullscreenAdView(
      Host(), rewarded, seconds, [this] { CloseFullscreenAd(); }, [this] { OnFullscreenClicked(); });
  showing_ = Showing{format, adUnitId, info, view->Ref()};
  // One callback raises all three, so handlers hear of the display first, then of the format's
  // revenue, then of the overall revenue, in the same frame.
  Post([this, format, adUnitId, info] {
    Events(format).OnAdDisplayedEvent.Emit(adUnitId, info);
    Events(format).OnAdRevenuePaidEvent.Emit(adUnitId, info);
    OnAdRevenuePaidEvent.Emit(info);
  });
  // Owned by the view: an ad closed early never completes.
  rt::Delay(
      seconds, [this] { OnFullscreenComplete(); }, view);
}

void DesktopAdNetwork::OnFullscreenComplete() {
  if (!showing_ || !showing_->view.Get()) return;
  // Must come before the close below, because CloseFullscreenAd reads this flag to decide on the
  // reward.
  if (auto* cd = showing_->view.Get()->GetComponent<AdCountdown>()) cd->Complete();
  // With no explicit setting, only the Window backend leaves the finished ad open until its button
  // is pressed.
  bool autoClose = settings.autoClose.value_or(rt::Engine::Get().backend() != rt::Backend::Window);
  if (autoClose) CloseFullscreenAd();
}

void DesktopAdNetwork::CloseFullscreenAd() {
  if (!showing_) return;
  // The state is moved out and cleared first, so a repeated call returns at once. The countdown is
  // read before Destroy takes it away with the view.
  Showing s = std::move(*showing_);
  showing_.reset();
  bool watched = false;
  if (rt::Node* view = s.view.Get()) {
    if (auto* cd = view->GetComponent<AdCountdown>()) watched = cd->complete();
    rt::Engine::Get().Destroy(view);
  }
  AdFormat format = s.format;
  std::string unit = s.adUnitId;
  AdInfo info = s.info;
  // The reward is posted ahead of the hidden event, so handlers get it first. A rewarded ad closed
  // early sends only the hidden event.
  if (format == AdFormat::Rewarded && watched)
    Post([this, unit, info] { Rewarded.OnAdReceivedRewardEvent.Emit(unit, AdReward{"reward", 1}, info); });
  Post([this, format, unit, info] { Events(format).OnAdHiddenEvent.Emit(unit, info); });
}

void DesktopAdNetwork::OnFullscreenClicked() {
  if (!showing_) return;
  if (verbose_) rt::LogInfo("DesktopAdNetwork: ad clicked; a phone would open the store page now");
  AdFormat format = showing_->format;
  std::string unit = showing_->adUnitId;
  AdInfo info = showing_->info;
  Post([this, format, unit, info] { Events(format).OnAdClickedEvent.Emit(unit, info); });
}

// There is one banner: a further call renames and moves it, but created keeps it from starting a
// second load or a second refresh chain.
void DesktopAdNetwork::CreateBanner(const std::string& adUnitId, BannerPosition position) {
  CheckAdUnit(adUnitId);
  banner_.adUnitId = adUnitId;
  banner_.position = position;
  if (!banner_.view) {
    rt::Node* view = BuildBannerView(Host(), [this] { OnBannerClicked(); });
    banner_.view = view->Ref();
  }
  RefreshBannerView();
  if (banner_.created) return;
  banner_.created = true;
  LoadBanner();
  ScheduleBannerRefresh();
}

void DesktopAdNetwork::SetBannerExtraParameter(const std::string& adUnitId, const std::string& key,
                                               const std::string& value) {
  // The value is kept for bannerExtraParameter to read back. As in the setters below, an id other
  // than the current banner's is ignored.
  if (adUnitId == banner_.adUnitId) banner_.extras[key] = value;
}

void DesktopAdNetwork::SetBannerBackgroundColor(const std::string& adUnitId, rt::Color color) {
  if (adUnitId != banner_.adUnitId) return;
  banner_.background = color;
  RefreshBannerView();
}

void DesktopAdNetwork::SetBannerWidth(const std::string& adUnitId, float widthDp) {
  if (adUnitId != banner_.adUnitId) return;
  banner_.widthDp = widthDp;
  RefreshBannerView();
}

void DesktopAdNetwork::UpdateBannerPosition(const std::string& adUnitId, BannerPosition position) {
  if (adUnitId != banner_.adUnitId) return;
  banner_.position = position;
  RefreshBannerView();
}

void DesktopAdNetwork::ShowBanner(const std::string& adUnitId) {
  if (!banner_.created || adUnitId != banner_.adUnitId) return;
  banner_.shown = true;
  RefreshBannerView();
  // LoadBanner reports revenue only for an ad that arrives while the banner is shown, so one that
  // loaded while hidden is reported here.
  if (banner_.loaded) {
    AdInfo info = banner_.info;
    Post([this, adUnitId, info] {
      Banner.OnAdRevenuePaidEvent.Emit(adUnitId, info);
      OnAdRevenuePaidEvent.Emit(info);
    });
  }
}

void DesktopAdNetwork::HideBanner(const std::string& adUnitId) {
  if (adUnitId != banner_.adUnitId) return;
  banner_.shown = false;
  RefreshBannerView();
}

// Does nothing while a load is under way. Before initialisation it reports a failure, and the
// refresh timer tries again later.
void DesktopAdNetwork::LoadBanner() {
  if (banner_.loading) return;
  loadRequests_[Index(AdFormat::Banner)].push_back(rt::Engine::Get().NowMicros());
  std::string unit = banner_.adUnitId;
  if (!initialized_) {
    Post([this, unit] { Banner.OnAdLoadFailedEvent.Emit(unit, kNotInitialized); });
    return;
  }
  banner_.loading = true;
  After(settings.loadSeconds, [this, unit] {
    banner_.loading = false;
    if (LoadsFail()) {
      // A banner that had an ad keeps showing it.
      Post([this, unit] { Banner.OnAdLoadFailedEvent.Emit(unit, kNoFill); });
      return;
    }
    banner_.loaded = true;
    banner_.info = MakeInfo(AdFormat::Banner, unit);
    RefreshBannerView();
    AdInfo info = banner_.info;
    // Read now, not at delivery: if ShowBanner is called in between, it reports the revenue itself
    // and this callback must not do so again.
    bool shown = banner_.shown;
    Post([this, unit, info, shown] {
      Banner.OnAdLoadedEvent.Emit(unit, info);
      if (!shown) return;
      Banner.OnAdRevenuePaidEvent.Emit(unit, info);
      OnAdRevenuePaidEvent.Emit(info);
    });
  });
}

// Like a phone SDK: a new ad every so often while the banner is on screen, and another try while
// it has none.
void DesktopAdNetwork::ScheduleBannerRefresh() {
  After(settings.bannerRefreshSeconds, [this] {
    // A hidden banner that holds an ad skips its turn, but the timer is set again either way, so
    // refreshing resumes once it is shown.
    if (banner_.shown || !banner_.loaded) LoadBanner();
    ScheduleBannerRefresh();
  });
}

// Brings the view in line with banner_, so methods that change what is seen call it afterwards.
// Without a view it does nothing.
void DesktopAdNetwork::RefreshBannerView() {
  rt::Node* view = banner_.view.Get();
  if (!view) return;
  view->SetActive(banner_.shown);
  LayoutBannerView(view, banner_.position, banner_.widthDp, banner_.background, banner_.loaded);
}

// A click also reports the banner as expanded, and as collapsed after bannerCollapseSeconds. The
// captured info keeps both events about the same ad, even if a refresh replaces it in between.
void DesktopAdNetwork::OnBannerClicked() {
  std::string unit = banner_.adUnitId;
  AdInfo info = banner_.info;
  Post([this, unit, info] {
    Banner.OnAdClickedEvent.Emit(unit, info);
    Banner.OnAdExpandedEvent.Emit(unit, info);
  });
  After(settings.bannerCollapseSeconds,
        [this, unit, info] { Post([this, unit, info] { Banner.OnAdCollapsedEvent.Emit(unit, info); }); });
}

}  // namespace platform
