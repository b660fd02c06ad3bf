/*
 * Runs the ad services against a desktop ad network on simulated time and checks what reaches the
 * outside: load requests, ad events, design events, log lines and calls to the store listener. The
 * fixture opens storage, boots the network and hooks its recorders into MediationManager, so a
 * test only calls Init, moves the clock and looks at the records. Ads need time to load after
 * Init, and results of a show or a click arrive with a later engine step. Most checks therefore
 * depend on the order of call, advance and assertion, and on clearing a record before looking for
 * a later event of the same kind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "helpers/DesktopAds.h"
#include "helpers/FreshWorld.h"
#include "platform/DesktopAdNetwork.h"
#include "player/PlayerMan.h"
#include "runtime/Engine.h"
#include "runtime/InputScript.h"
#include "runtime/Log.h"
#include "runtime/Node.h"
#include "runtime/Storage.h"
#include "runtime/UIGraphic.h"
#include "services/AdsManager.h"
#include "services/MediationManager.h"

namespace {

using platform::AdFormat;
using Fault = platform::DesktopAdNetwork::ShowFault;

class AdsMediationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.OpenStorage());
    Boot();
  }
  void TearDown() override {
    // IsDebug is static and would outlive the test that switched it on, so it is put back here for
    // the next one.
    MediationManager::IsDebug = false;
    world.Close();
  }
  // Gives one test several independent runs. The recorders belong to the fixture and survive the
  // engine, so they are emptied by hand before Boot connects them to the new run.
  void Restart() {
    rt::Engine::Shutdown();
    rt::Storage::DeleteAll();
    store.calls.clear();
    adEvents.clear();
    design.clear();
    Boot();
  }
  // Sets the network pointer and points the analytics hooks at the fixture's own vectors. It has
  // to run again after a shutdown, and storage must already be open.
  void Boot() {
    network = BootDesktopAds(&store);
    mm().analytics.adEvent = [this](const AdEvent& e) { adEvents.push_back(e); };
    mm().analytics.designEvent = [this](const std::string& e) { design.push_back(e); };
  }

  // The managers are looked up on each call instead of being kept in a member, so these accessors
  // still give the current instance after Restart.
  MediationManager& mm() { return *MediationManager::Instance(); }
  AdsManager& ads() { return *AdsManager::Instance(); }
  rt::Engine& engine() { return rt::Engine::Get(); }
  void Advance(double seconds) { engine().Advance(seconds); }
  void Frame() { engine().Step(16667); }
  // The extra frame delivers what the click set off. A failed ASSERT leaves only this helper, so
  // the calling test still goes on to its next line.
  void Click(const std::string& button) {
    ASSERT_TRUE(rt::InputScript::Click(button)) << button;
    Frame();
  }
  // Gives an empty text when there is no close button, which makes a comparison with "Close" or
  // "Skip" fail instead of crashing.
  std::string CloseLabel() {
    rt::Node* b = engine().Find("DesktopAdNetwork")->FindDeep("btnAdClose");
    return b ? b->Find("Text")->GetComponent<rt::UIText>()->text : "";
  }
  bool Logged(const std::string& text) { return AnyLineHas(world.logFile(), text); }
  // All four fields must match exactly, while order and repeats are ignored. Events carry the
  // network name with a hyphen, "Desktop-House", although the ad info itself says "Desktop House".
  bool HasAdEvent(AdAction action, AdFormat format, const std::string& network, const std::string& unit) {
    for (auto& e : adEvents)
      if (e.action == action && e.format == format && e.networkName == network && e.adUnitId == unit) return true;
    return false;
  }

  FreshWorld world;
  platform::DesktopAdNetwork* network = nullptr;
  RecordingAdListener store;
  std::vector<AdEvent> adEvents;
  std::vector<std::string> design;
};

TEST_F(AdsMediationTest, FailedLoadsBackOffTwoFourEightAndASuccessResetsTheWait) {
  rt::Storage::SetInt(platform::DesktopAdNetwork::kFailLoadsKey, 1);
  struct Watch {
    AdFormat format;
    std::vector<int64_t> failures;  // game time each failure reached the wrapper
  };
  Watch watches[] = {{AdFormat::Interstitial, {}}, {AdFormat::Rewarded, {}}};
  auto now = [this] { return engine().NowMicros(); };
  // Subscribed before Init so that the very first failure is caught too. The handlers write into
  // locals of this test by reference.
  network->Interstitial.OnAdLoadFailedEvent += [&](auto&, auto&) { watches[0].failures.push_back(now()); };
  network->Rewarded.OnAdLoadFailedEvent += [&](auto&, auto&) { watches[1].failures.push_back(now()); };
  ads().Init(30);
  Advance(20);

  for (Watch& w : watches) {
    SCOPED_TRACE(w.format == AdFormat::Interstitial ? "interstitial" : "rewarded");
    const auto& requests = network->LoadRequests(w.format);
    ASSERT_GE(w.failures.size(), 3u);
    ASSERT_GE(requests.size(), 4u);
    // Request i + 1 is the retry that answers failure i, and the gap must be exact: 2000000 << i
    // gives 2 s, 4 s and 8 s in microseconds for i = 0, 1 and 2.
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(requests[i + 1] - w.failures[i], int64_t(2000000) << i) << "after failure " << i + 1;
  }
  // At 20 s the fourth load has been requested but has not come back, so three failures are
  // counted, not four.
  EXPECT_EQ(mm()._interstitialRetryAttempt, 3);
  EXPECT_EQ(mm()._rewardedRetryAttempt, 3);
  EXPECT_TRUE(HasAdEvent(AdAction::FailedShow, AdFormat::Interstitial, "DesktopAds", "default"));
  EXPECT_TRUE(HasAdEvent(AdAction::FailedShow, AdFormat::Rewarded, "DesktopAds", "Default"));

  // The fourth attempt (at about 18.8 s) succeeds.
  rt::Storage::SetInt(platform::DesktopAdNetwork::kFailLoadsKey, 0);
  Advance(2);
  ASSERT_TRUE(mm().IsInterstitialReady());
  ASSERT_TRUE(mm().IsRewardedReady());
  EXPECT_EQ(mm()._interstitialRetryAttempt, 0);
  EXPECT_EQ(mm()._rewardedRetryAttempt, 0);
  EXPECT_TRUE(HasAdEvent(AdAction::Loaded, AdFormat::Interstitial, "Desktop-House", mm().interstitialAdsId));

  // Watching both makes the next loads start; they fail and wait 2 s again.
  network->SetFailLoads(true);
  mm().ShowInterstitial("default");
  // Half a second is enough for the ad to be on screen with its close button working. Closing the
  // rewarded one this early earns nothing, but it still starts the next load.
  Advance(0.5);
  Click("btnAdClose");
  mm().ShowRewardedVideo([](bool) {}, "test");
  Advance(0.5);
  Click("btnAdClose");
  // Both new loads are already requested but have not failed yet, so the sizes taken next include
  // them. In the following 4 s each fails once and is requested once more.
  for (Watch& w : watches) w.failures.clear();
  size_t before[] = {network->LoadRequests(AdFormat::Interstitial).size(),
                     network->LoadRequests(AdFormat::Rewarded).size()};
  Advance(4);
  for (int k = 0; k < 2; ++k) {
    const auto& requests = network->LoadRequests(watches[k].format);
    ASSERT_EQ(watches[k].failures.size(), 1u);
    ASSERT_EQ(requests.size(), before[k] + 1);
    // Had the counter gone on from 3, the doubling would have led to a 16 s wait and no retry
    // within these 4 s.
    EXPECT_EQ(requests.back() - watches[k].failures[0], 2000000);
  }
}

TEST_F(AdsMediationTest, BannerShowsOnlyWhenAskedForAfterItHasLoaded) {
  ads().Init(30);
  ads().ShowBannerAd("bottom");  // before the SDK is even up: dropped
  EXPECT_FALSE(mm()._showBannerAsked);
  Advance(2);
  ASSERT_TRUE(mm().IsBannerReady());
  ASSERT_TRUE(mm().bannerAdsInfo.has_value());
  EXPECT_EQ(mm().bannerAdsInfo->networkName, "Desktop House");
  EXPECT_FALSE(network->IsBannerVisible()) << "the early request is not remembered";
  EXPECT_FALSE(mm()._isBannerShowing);

  // Created once at the bottom, phone width, fixed size, no background.
  EXPECT_EQ(network->bannerWidthDp(), 400);
  EXPECT_EQ(network->bannerExtraParameter("adaptive_banner"), "false");
  EXPECT_EQ(network->bannerBackground().a, 0);

  // Emptied so that the Show event found below can only come from the call that follows.
  adEvents.clear();
  ads().ShowBannerAd("bottom");
  EXPECT_TRUE(network->IsBannerVisible());
  EXPECT_EQ(network->bannerPosition(), platform::BannerPosition::BottomCenter);
  EXPECT_TRUE(mm()._showBannerAsked && mm()._isBannerShowing);
  EXPECT_TRUE(HasAdEvent(AdAction::Show, AdFormat::Banner, "Desktop-House", mm().bannerAdsId));
  Frame();
  rt::Node* banner = engine().Find("DesktopAdNetwork")->FindDeep("btnAdBanner");
  ASSERT_NE(banner, nullptr);
  EXPECT_TRUE(banner->activeInHierarchy());

  // The number of events is compared because HasAdEvent would not notice a second, identical Show
  // event.
  size_t events = adEvents.size();
  ads().ShowBannerAd("bottom");  // already showing: nothing more
  EXPECT_EQ(adEvents.size(), events);

  // Hiding works within the call, for the flag and for the scene node alike, without another
  // frame. It is reported with the action Undefined.
  ads().RemoveBannerAd("bottom");
  EXPECT_FALSE(network->IsBannerVisible());
  EXPECT_FALSE(banner->activeInHierarchy());
  EXPECT_FALSE(mm()._showBannerAsked || mm()._isBannerShowing);
  EXPECT_TRUE(HasAdEvent(AdAction::Undefined, AdFormat::Banner, "Desktop-House", mm().bannerAdsId));

  ads().ShowBannerAd("top");
  EXPECT_TRUE(network->IsBannerVisible());
  EXPECT_EQ(network->bannerPosition(), platform::BannerPosition::TopCenter);

  // A tap on the banner is reported; the SDK's expand and collapse only log.
  adEvents.clear();
  Click("btnAdBanner");
  EXPECT_TRUE(HasAdEvent(AdAction::Clicked, AdFormat::Banner, "Desktop-House", mm().bannerAdsId));
}

TEST_F(AdsMediationTest, BannerLoadFailureIsOnlyReportedAndTheSdkTriesAgainItself) {
  network->SetFailLoads(true);
  ads().Init(30);
  Advance(2);
  EXPECT_FALSE(mm().IsBannerReady());
  EXPECT_TRUE(HasAdEvent(AdAction::FailedShow, AdFormat::Banner, "DesktopAds", "Default"));
  EXPECT_EQ(network->LoadRequests(AdFormat::Banner).size(), 1u);
  network->SetFailLoads(false);
  // The wait is the network's own refresh period, read from its settings, so the test follows when
  // that value changes.
  Advance(network->settings.bannerRefreshSeconds);
  EXPECT_TRUE(mm().IsBannerReady());
}

// The video runs for about 5 s, so the rows stop at 2 s and 4.9 s on one side of its end and at
// 5.1 s and 6 s on the other.
TEST_F(AdsMediationTest, RewardedVideoPaysOnlyWhenWatchedToTheEnd) {
  struct Row {
    const char* name;
    bool autoClose;
    double watchSeconds;  // then the close button is pressed, unless the ad closed itself
    bool paid;
  };
  const Row rows[] = {
      {"closed after 2 s", true, 2, false},
      {"closed a moment before the end", false, 4.9, false},
      {"watched; closes itself headless", true, 5.1, true},
      {"watched; then the player closes it", false, 6, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    // Set after Restart, because Boot has just assigned the network this row uses.
    network->settings.autoClose = row.autoClose;
    ads().Init(30);
    Advance(2);
    ASSERT_TRUE(ads().IsRewardVideoReady());
    ads().ShowRewardVideoAd("StoreMan");
    EXPECT_FALSE(ads().enabledInterstitialAd);
    Advance(row.watchSeconds);
    // Only the row that closes itself skips this branch. In the others the label already tells
    // whether the reward is earned: "Skip" before the end, "Close" after it.
    if (network->IsFullscreenAdShowing()) {
      EXPECT_EQ(CloseLabel(), row.paid ? "Close" : "Skip");
      Click("btnAdClose");
    }
    ASSERT_FALSE(network->IsFullscreenAdShowing());
    // The store hears "finished" only for a paid video, and then between "begin" and "end". An
    // early close leaves it out and does not send "finished:0".
    std::vector<std::string> expected = {"begin", "finished:1", "end"};
    if (!row.paid) expected = {"begin", "end"};
    EXPECT_EQ(store.calls, expected);
    EXPECT_EQ(PlayerMan::Instance()->player.rewardedAdCount, row.paid ? 1 : 0);
    EXPECT_TRUE(ads().enabledInterstitialAd);
    EXPECT_TRUE(ads().IsInterstitialDisabled());
    // The 10000 ms block on interstitials counts from the end of the video, whether or not it
    // paid.
    EXPECT_EQ(ads().disableInterstitialTime, ads().lastRewardedTime + 10000);
    EXPECT_TRUE(HasAdEvent(AdAction::RewardReceived, AdFormat::Rewarded, "Desktop-House", mm().rewardedAdsId) ==
                row.paid);
    // The design event says "succeeded" in the unpaid rows as well: it records that the video was
    // shown, not that a reward was given.
    EXPECT_EQ(design, std::vector<std::string>{"RewardedStoreMan:succeeded"});
  }
}

TEST_F(AdsMediationTest, RewardedVideoThatFailsToDisplayTellsTheStoreAndLoadsTheNext) {
  ads().Init(30);
  Advance(2);
  size_t loads = network->LoadRequests(AdFormat::Rewarded).size();
  network->FailNextShow(Fault::DisplayFails);
  ads().ShowRewardVideoAd("StoreMan");
  Advance(1);
  // The video never appeared, so there is no "begin" and no "end" around the failure.
  EXPECT_EQ(store.calls, std::vector<std::string>{"finished:0"});
  EXPECT_EQ(network->LoadRequests(AdFormat::Rewarded).size(), loads + 1);
  EXPECT_TRUE(HasAdEvent(AdAction::FailedShow, AdFormat::Rewarded, "Desktop-House", mm().rewardedAdsId));
  // Only a dismissal reopens interstitials, and none comes.
  Advance(10);
  EXPECT_FALSE(ads().enabledInterstitialAd);
  EXPECT_EQ(PlayerMan::Instance()->player.rewardedAdCount, 0);
}

TEST_F(AdsMediationTest, ShowErrorsBecomeDesignEvents) {
  MediationManager::IsDebug = true;
  ads().Init(30);
  mm().ShowRewardedVideo([](bool) {}, "hint");  // nothing loaded yet
  // The three literals join into "RewardedNoAdhint:NoAdReady", with the place in the middle.
  EXPECT_EQ(design, std::vector<std::string>{"RewardedNoAd"
                                             "hint"
                                             ":NoAdReady"});
  Advance(2);

  design.clear();
  network->FailNextShow(Fault::Throws);
  // The two formats treat a throwing SDK differently. The interstitial call reports and logs the
  // error and then lets it through to the caller, while the rewarded call below reports it and
  // returns normally.
  EXPECT_THROW(mm().ShowInterstitial("default"), std::exception);
  EXPECT_EQ(design, std::vector<std::string>{"Error:UserQuitBeforeEndingAd"});
  EXPECT_TRUE(Logged("ShowInterstitial Error:"));

  design.clear();
  bool called = false;
  network->FailNextShow(Fault::Throws);
  EXPECT_NO_THROW(mm().ShowRewardedVideo([&](bool) { called = true; }, "hint"));
  EXPECT_EQ(design, std::vector<std::string>{"RewardedError"
                                             "hint"
                                             ":UserQuitBeforeEndingAd"});
  EXPECT_TRUE(Logged("Show Rewarded Video Error:"));
  // Callbacks are delivered later, so time has to pass before "not called" means anything.
  Advance(1);
  EXPECT_FALSE(called);
}

TEST_F(AdsMediationTest, StartUpConfiguresTheSdkAndRetriesAnUnfinishedInitialisation) {
  MediationManager::IsDebug = true;
  // Stored before Init, which passes it on to the SDK as the user id.
  rt::Storage::SetString("deviceId", "desk-7f3a");
  network->FailInitializations(1);
  ads().Init(30);
  // Checked before the clock moves: consent, privacy flags, user id and key are all set within
  // Init itself.
  EXPECT_TRUE(network->hasUserConsent());
  EXPECT_FALSE(network->isAgeRestrictedUser());
  EXPECT_FALSE(network->doNotSell());
  EXPECT_FALSE(network->verboseLogging());
  EXPECT_EQ(network->userId(), "desk-7f3a");
  EXPECT_TRUE(platform::DesktopAdNetwork::IsValidSdkKey(network->sdkKey()));
  for (const std::string& id : {mm().bannerAdsId, mm().interstitialAdsId, mm().rewardedAdsId})
    EXPECT_TRUE(platform::DesktopAdNetwork::IsValidAdUnitId(id)) << id;

  Advance(1);
  EXPECT_TRUE(Logged("Init Sdk Wait"));
  // This brings the clock to 20 s. The first answer came somewhat after zero, so its 20 s wait is
  // not over yet, and the next second covers the rest.
  Advance(19);
  EXPECT_TRUE(network->LoadRequests(AdFormat::Interstitial).empty()) << "nothing loads before the SDK is up";
  Advance(1);  // 20 s after the first answer it initialises again and loads everything
  EXPECT_TRUE(network->IsInitialized());
  for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::Banner})
    EXPECT_EQ(network->LoadRequests(f).size(), 1u);
  Advance(2);
  EXPECT_TRUE(mm().IsInterstitialReady() && mm().IsRewardedReady() && mm().IsBannerReady());
}

TEST_F(AdsMediationTest, BadAdUnitIdsAreLoggedAndNothingLoads) {
  MediationManager::IsDebug = true;
  // MediationManager is started directly because AdsManager's Init takes only an interval and
  // leaves no way to hand in these ids.
  mm().Init("banner", "not-hex-at-all!!", "");
  Advance(3);
  EXPECT_TRUE(Logged("Failed Load Interstitials : Please Check Ad Unit"));
  EXPECT_TRUE(Logged("Failed Load Rewarded : Please Check Ad Unit"));
  EXPECT_FALSE(mm().IsInterstitialReady() || mm().IsRewardedReady() || mm().IsBannerReady());
}

TEST_F(AdsMediationTest, NoCallbackRunsInsideTheCallThatCausedIt) {
  int inCall = 0, events = 0, early = 0;
  // Generic because the signals pass different arguments. The handlers refer to counters that
  // belong to the test, so they stay valid after this lambda returns.
  auto watch = [&](auto& signal) {
    signal += [&](const auto&...) {
      ++events;
      if (inCall) ++early;
    };
  };
  watch(network->OnSdkInitializedEvent);
  // The casts give both elements the same type, which the braced list needs. The signals common to
  // both formats are reached through that base.
  for (platform::FullscreenAdEvents* f : {static_cast<platform::FullscreenAdEvents*>(&network->Interstitial),
                                          static_cast<platform::FullscreenAdEvents*>(&network->Rewarded)}) {
    watch(f->OnAdLoadedEvent), watch(f->OnAdLoadFailedEvent), watch(f->OnAdDisplayedEvent);
    watch(f->OnAdDisplayFailedEvent), watch(f->OnAdClickedEvent), watch(f->OnAdHiddenEvent);
    watch(f->OnAdRevenuePaidEvent);
  }
  watch(network->Rewarded.OnAdReceivedRewardEvent);
  watch(network->Banner.OnAdLoadedEvent), watch(network->Banner.OnAdClickedEvent);
  watch(network->Banner.OnAdRevenuePaidEvent), watch(network->Banner.OnAdExpandedEvent);
  // While fn runs, inCall is above zero, and any handler that runs then is counted as early. No
  // frame may be stepped inside it, or ordinary deliveries would count too.
  auto call = [&](const std::function<void()>& fn) {
    ++inCall;
    fn();
    --inCall;
  };

  call([&] { ads().Init(0); });
  Advance(2);
  call([&] { ads().ShowBannerAd("bottom"); });
  // Uses InputScript directly, since the fixture's Click steps a frame and would deliver the event
  // inside the watched call.
  call([&] { rt::InputScript::Click("btnAdBanner"); });
  Frame();
  call([&] { ads().ShowInterstitial(AdsPlace::Pass, nullptr); });
  EXPECT_TRUE(store.calls.empty());
  Frame();
  call([&] { rt::InputScript::Click("btnAdInstall"); });
  call([&] { rt::InputScript::Click("btnAdClose"); });
  EXPECT_TRUE(store.calls.empty()) << "the end of the ad arrives with the next frame";
  Frame();
  EXPECT_EQ(store.calls, std::vector<std::string>{"interstitialEnd"});
  Advance(2);
  call([&] { ads().ShowRewardVideoAd("StoreMan"); });
  // Still only the interstitial's entry: "begin" has to wait for a frame although the video was
  // already asked for.
  EXPECT_EQ(store.calls.size(), 1u);
  Advance(7);  // watched, closed, and the next one loaded
  network->FailNextShow(Fault::DisplayFails);
  call([&] { ads().ShowRewardVideoAd("StoreMan"); });
  Frame();

  // Guards the next check, which would also hold if no event had arrived at all.
  EXPECT_GT(events, 15);
  EXPECT_EQ(early, 0);
  EXPECT_EQ(store.calls, (std::vector<std::string>{"interstitialEnd", "begin", "finished:1", "end", "finished:0"}));
}

}  // namespace
