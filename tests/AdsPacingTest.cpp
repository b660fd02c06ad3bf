/*
 * Checks when AdsManager lets an interstitial through and what happens around a video: callbacks,
 * counters, tracked events, music and effects. Each test boots a fresh world, lets the ads load on
 * simulated time and then asks for an ad at the Pass place. A refusal is told apart from other
 * refusals by the log lines written since that request, so ShowPass marks the log before it asks.
 * Sound is replaced by flags in the fixture, which Boot sets from the wanted music and effect
 * settings, so those settings have to be chosen before Restart.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flow/GameMan.h"
#include "helpers/DesktopAds.h"
#include "helpers/FreshWorld.h"
#include "platform/DesktopAdNetwork.h"
#include "player/PlayerMan.h"
#include "runtime/Engine.h"
#include "runtime/InputScript.h"
#include "runtime/Log.h"
#include "runtime/Storage.h"
#include "services/AdsManager.h"
#include "services/AnalyseManager.h"
#include "services/MediationManager.h"

namespace {

class AdsPacingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.OpenStorage());
    Boot();
  }
  void TearDown() override { world.Close(); }

  // A fresh process: new engine, new managers, empty storage.
  void Restart() {
    rt::Engine::Shutdown();
    rt::Storage::DeleteAll();
    store.calls.clear();
    ended = 0;
    musicPlaying = effectPlaying = false;
    Boot();
  }
  void Boot() {
    PlayerMan::Instance();  // the record the ads count into, there from the game's start-up on
    network = BootDesktopAds(&store);
    // isMusicOn and isEffectOn answer with the setting, while the other hooks change what is
    // playing. Keeping the two apart lets a test see a pause although the setting stays on.
    ads().audio.isMusicOn = [this] { return musicOn; };
    ads().audio.isEffectOn = [this] { return effectOn; };
    ads().audio.pauseMusics = [this] { musicPlaying = false; };
    ads().audio.resumeMusics = [this] { musicPlaying = true; };
    ads().audio.stopAllEffects = [this] { effectPlaying = false; };
    musicPlaying = musicOn;
    effectPlaying = effectOn;
  }

  AdsManager& ads() { return *AdsManager::Instance(); }
  void Advance(double seconds) { rt::Engine::Get().Advance(seconds); }
  // Start-up of the ads with the given interval, then time for both videos to load.
  void Start(int intervalSeconds) {
    // Interval in seconds. With 0 the place interval never stands in the way, which leaves the
    // other rules to be tested alone.
    ads().Init(intervalSeconds);
    Advance(2);
    ASSERT_TRUE(ads().IsInterstitialAdReady("default"));
    ASSERT_TRUE(ads().IsRewardVideoReady());
  }
  // Returns the manager's own answer. Marking the log first keeps lines of earlier requests out of
  // Logged, and ended counts how often the callback ran.
  bool ShowPass() {
    MarkLog();
    return ads().ShowInterstitial(AdsPlace::Pass, [this] { ++ended; });
  }
  void ClickClose() {
    ASSERT_TRUE(rt::InputScript::Click("btnAdClose"));
    rt::Engine::Get().Step(16667);
  }

  // The mark is a number of lines, so it stays right while the log only grows.
  void MarkLog() { logMark = ReadLog().size(); }
  std::vector<std::string> ReadLog() { return FileLines(world.logFile()); }
  // Whether a line logged since the mark contains the text.
  bool Logged(const std::string& text) {
    auto lines = ReadLog();
    for (size_t i = logMark; i < lines.size(); ++i)
      if (lines[i].find(text) != std::string::npos) return true;
    return false;
  }
  // Finds the first event of that name and points into the manager's own record. Null means that
  // none was tracked.
  const AnalyseManager::TrackedEvent* Tracked(const std::string& name) {
    for (auto& e : AnalyseManager::Instance()->tracked)
      if (e.name == name) return &e;
    return nullptr;
  }

  FreshWorld world;
  size_t logMark = 0;
  platform::DesktopAdNetwork* network = nullptr;
  // With the channel on, the recorded call also names the ad network, as in
  // "interstitialEnd:Desktop House".
  RecordingAdListener store{/*withChannel=*/true};
  int ended = 0;
  bool musicOn = true, effectOn = true;
  bool musicPlaying = false, effectPlaying = false;
};

TEST_F(AdsPacingTest, NoInterstitialBeforeTheGroupsIntervalHasPassedSinceStartUp) {
  struct Row {
    const char* group;
    int seconds;
  };
  // Groups b and c have intervals of their own. A group the configuration does not know, here z,
  // keeps the default 30 s, as does the row that sets none.
  for (Row row : {Row{"", 30}, Row{"b", 40}, Row{"c", 50}, Row{"z", 30}}) {
    SCOPED_TRACE(std::string("group \"") + row.group + "\"");
    Restart();
    if (*row.group) PlayerMan::Instance()->SetGroup(ABTestType::AdsInterval, row.group);
    // As at start-up: the default interval, then the flow manager applies the group.
    ads().Init(30);
    GameMan::Instance()->RegisterRemoteConfig();

    // One second short of the interval: for group b that is 39 s, logged as interval:40000,current
    // interval:39000. The ad is already loaded, so only the interval can refuse it.
    Advance(row.seconds - 1);
    ASSERT_TRUE(ads().IsInterstitialAdReady("default"));
    EXPECT_FALSE(ShowPass());
    std::string ms = std::to_string(row.seconds * 1000);
    EXPECT_TRUE(Logged("AdsManager showInterstitial place:Pass, interval:" + ms +
                       ",current interval:" + std::to_string(row.seconds * 1000 - 1000)));
    EXPECT_FALSE(network->IsFullscreenAdShowing());

    // Exactly at the interval the ad is allowed, so the limit itself counts as passed.
    Advance(1);
    EXPECT_TRUE(ShowPass());
    EXPECT_TRUE(Logged("AdsManager showInterstitial place:Pass showed"));
    EXPECT_TRUE(network->IsFullscreenAdShowing());
  }
}

TEST_F(AdsPacingTest, EachRuleRefusesWithItsOwnLogLine) {
  struct Row {
    const char* name;
    // Changes one thing in a manager that would otherwise show the ad. The time given is in
    // milliseconds, so now - 4999 is one short of the 5 s limit.
    std::function<void(AdsManager&, int64_t now)> arrange;
    bool shows;
    const char* log;  // the line that tells why; null: refused without a word
  };
  const std::vector<Row> rows = {
      {"nothing in the way", [](AdsManager&, int64_t) {}, true, "AdsManager showInterstitial place:Pass showed"},
      {"place interval not yet passed",
       [](AdsManager& a, int64_t now) {
         // The pair is the place's interval and the time it counts from: 29 s gone out of 30.
         a.adPlaceMap[AdsPlace::Pass] = {30000, now - 29000};
       },
       false, "AdsManager showInterstitial place:Pass, interval:30000,current interval:29000"},
      {"under 5 s since the last interstitial", [](AdsManager& a, int64_t now) { a.lastInterstitialTime = now - 4999; },
       false, "AdsManager showInterstitial interval less than 5 seconds"},
      {"under 5 s since a rewarded video", [](AdsManager& a, int64_t now) { a.lastRewardedTime = now - 3000; }, false,
       "AdsManager showInterstitial rewarded video disable interstitial 5 seconds"},
      {"disabled for a while", [](AdsManager& a, int64_t) { a.DisableInterstitialWithTime(1); }, false, nullptr},
      {"a video on screen", [](AdsManager& a, int64_t) { a.EnabledInterstitial(false); }, false, nullptr},
      {"player below the level limit",
       [](AdsManager& a, int64_t) { a.SetInterstitialAdsLimitLevel(PlayerMan::Instance()->GetLevel() + 1); }, false,
       nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    Start(0);
    // No time passes between arranging and asking, so the ages set by a row are still exact when
    // the rules look at them.
    row.arrange(ads(), AdsManager::Now());
    EXPECT_EQ(ShowPass(), row.shows);
    if (row.log) {
      EXPECT_TRUE(Logged(row.log));
    } else {
      // Three rules refuse silently. Looking for the common start of the messages shows that no
      // other rule spoke up instead.
      EXPECT_FALSE(Logged("AdsManager showInterstitial"));
    }
    if (!row.shows) {
      EXPECT_FALSE(Logged("showed"));
      // Longer than an ad runs, so a callback waiting for the end of one would have come by now.
      Advance(6);
      EXPECT_EQ(ended, 0) << "a refused request never runs its callback";
      EXPECT_FALSE(network->IsFullscreenAdShowing());
    }
  }
}

TEST_F(AdsPacingTest, NotReadyIsTrackedAndLeavesTheCallerToCarryOn) {
  network->SetFailLoads(true);
  ads().Init(0);
  Advance(2);
  EXPECT_FALSE(ShowPass());
  EXPECT_TRUE(Logged("AdsManager showInterstitial place:Pass, ad not ready"));
  const auto* e = Tracked("WatchISNotPrepared");
  ASSERT_NE(e, nullptr);
  // The tracked name is in lower case, while the log line writes the place as "Pass".
  EXPECT_EQ(e->params.at("name"), "pass");
  for (const char* key : {"region", "language", "model"}) EXPECT_FALSE(e->params.at(key).empty()) << key;
  // The request must not leave interstitials switched off, because no ad was shown whose end could
  // switch them on again.
  EXPECT_TRUE(ads().enabledInterstitialAd);
  EXPECT_EQ(Tracked("WatchISSourceStart"), nullptr);
}

TEST_F(AdsPacingTest, TwoRequestsThreeSecondsApartGetTheFiveSecondGap) {
  Start(0);
  ASSERT_TRUE(ShowPass());
  Advance(1);
  ClickClose();
  EXPECT_EQ(ended, 1);
  Advance(2);  // 3 s after the first request; the next one has loaded by now
  ASSERT_TRUE(ads().IsInterstitialAdReady("default"));
  EXPECT_FALSE(ShowPass());
  EXPECT_TRUE(Logged("AdsManager showInterstitial interval less than 5 seconds"));
  // A little over 5 s after the first request but only about 4 s after its ad was closed, so this
  // gap counts from the start of the ad.
  Advance(2);
  EXPECT_TRUE(ShowPass());
}

TEST_F(AdsPacingTest, AnInterstitialEndsOnceAndItsIntervalCountsFromTheEnd) {
  Start(30);
  Advance(29);
  ASSERT_TRUE(ShowPass());
  auto* start = Tracked("WatchISSourceStart");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->params, (AnalyseManager::Params{{"name", "pass"}, {"game", "Corvale"}}));
  // Already off when the call returns, unlike the music, which pauses only once the display event
  // arrives with the next frame.
  EXPECT_FALSE(ads().enabledInterstitialAd);
  rt::Engine::Get().Step(16667);
  EXPECT_FALSE(musicPlaying) << "music pauses while the ad shows";
  EXPECT_FALSE(effectPlaying);
  EXPECT_EQ(ended, 0);

  Advance(5);  // the ad runs its length and closes itself headless
  EXPECT_FALSE(network->IsFullscreenAdShowing());
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(store.calls, std::vector<std::string>{"interstitialEnd:Desktop House"});
  EXPECT_EQ(PlayerMan::Instance()->player.interstitialAdCount, 1);
  auto* end = Tracked("WatchISSourceEnd");
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->params, (AnalyseManager::Params{{"name", "pass"}, {"game", "Corvale"}}));
  EXPECT_TRUE(ads().enabledInterstitialAd);
  EXPECT_TRUE(musicPlaying);

  // 34 s after the start of the ad but only 29 s after its end.
  Advance(29);
  EXPECT_FALSE(ShowPass());
  // Brings the time since the end of the ad to 30.1 s, just past the interval.
  Advance(1.1);
  EXPECT_TRUE(ShowPass());
  // The second ad has only started, so its callback has not run.
  EXPECT_EQ(ended, 1);
}

TEST_F(AdsPacingTest, RewardedVideoBlocksInterstitialsForTenSeconds) {
  Start(0);
  ads().ShowRewardVideoAd("StoreMan");
  Advance(5.1);
  ASSERT_FALSE(network->IsFullscreenAdShowing());
  ASSERT_TRUE(ads().IsInterstitialAdReady("default"));

  // 8 s is past the 5 s rule for rewarded videos but inside the 10 s block. That rule would log a
  // line and the block does not, which is what the missing line shows.
  Advance(8);
  EXPECT_TRUE(ads().IsInterstitialDisabled());
  EXPECT_FALSE(ShowPass());
  EXPECT_FALSE(Logged("AdsManager showInterstitial"));
  Advance(3);
  EXPECT_TRUE(ShowPass());
}

TEST_F(AdsPacingTest, AnInterstitialThatCannotShowHandsControlBack) {
  using Fault = platform::DesktopAdNetwork::ShowFault;
  struct Row {
    const char* name;
    Fault fault;
    bool started;  // what ShowInterstitial answers
    int endedAfter;
  };
  // A display failure arrives after the call has answered true, so the end callback has to run. A
  // throw is known within the call: the answer is false and the caller carries on without a
  // callback.
  for (Row row : {Row{"fails to display", Fault::DisplayFails, true, 1}, Row{"SDK throws", Fault::Throws, false, 0}}) {
    SCOPED_TRACE(row.name);
    Restart();
    std::vector<std::string> design;
    // Hooked up after Restart, so that it sits on the manager this row uses.
    MediationManager::Instance()->analytics.designEvent = [&](const std::string& e) { design.push_back(e); };
    Start(0);
    size_t loads = network->LoadRequests(platform::AdFormat::Interstitial).size();
    network->FailNextShow(row.fault);
    EXPECT_EQ(ShowPass(), row.started);
    rt::Engine::Get().Step(16667);
    EXPECT_EQ(ended, row.endedAfter);
    EXPECT_TRUE(ads().enabledInterstitialAd);
    EXPECT_EQ(PlayerMan::Instance()->player.interstitialAdCount, 0);
    EXPECT_FALSE(network->IsFullscreenAdShowing());
    if (row.fault == Fault::DisplayFails) {
      EXPECT_EQ(store.calls, std::vector<std::string>{"interstitialEnd:Desktop House"});
      EXPECT_EQ(network->LoadRequests(platform::AdFormat::Interstitial).size(), loads + 1) << "next one loads at once";
    } else {
      EXPECT_EQ(design, std::vector<std::string>{"Error:UserQuitBeforeEndingAd"});
    }
    // Time for a late second callback to show itself.
    Advance(6);
    EXPECT_EQ(ended, row.endedAfter) << "the callback runs at most once";
  }
}

TEST_F(AdsPacingTest, MusicResumesAfterAVideoOnlyWhenItWasPlaying) {
  for (bool rewarded : {false, true})
    for (bool music : {false, true}) {
      SCOPED_TRACE(std::string(rewarded ? "rewarded" : "interstitial") + (music ? ", music on" : ", music off"));
      musicOn = music;
      // Opposite to the music, so that a mix-up of the two settings would show. Both are set
      // before Restart because Boot copies them into the playing flags.
      effectOn = !music;
      Restart();
      Start(0);
      if (rewarded)
        ads().ShowRewardVideoAd("StoreMan");
      else
        ASSERT_TRUE(ShowPass());
      rt::Engine::Get().Step(16667);
      EXPECT_FALSE(musicPlaying);
      EXPECT_FALSE(effectPlaying) << "effects stop when they are on";
      // Remembers, while the video shows, whether music was on. It is cleared after the resume, so
      // an old value cannot start music after a later video.
      EXPECT_EQ(ads().canResumeMusic, music);
      Advance(5.1);
      ASSERT_FALSE(network->IsFullscreenAdShowing());
      EXPECT_EQ(musicPlaying, music);
      EXPECT_FALSE(ads().canResumeMusic);
    }
}

}  // namespace
