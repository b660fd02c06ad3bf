// The slot view of the video rewards and the sliding indicator of the multiplier bar.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "config/ConfigMan.h"
#include "flow/GameMan.h"
#include "helpers/PlayerWorld.h"
#include "player/CoinsManager.h"
#include "player/CorvaleMultiAnim.h"
#include "player/GetItemComponent.h"
#include "player/LuckySpinComponent.h"
#include "player/PlayerMan.h"
#include "player/StoreMan.h"
#include "runtime/Engine.h"
#include "runtime/InputScript.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Random.h"
#include "runtime/Resources.h"
#include "runtime/Storage.h"
#include "runtime/UIBuild.h"
#include "runtime/UIGraphic.h"
#include "services/AudioPlayer.h"
#include "services/DialogManager.h"

namespace {

// Checks the timing and outcome of the slot dialog, the reward flows that open it, and the
// bouncing bar indicator, all on the engine's simulated clock. The direct spin tests hand
// LuckySpinComponent a value and a range, while the flow tests let StoreMan draw the value and
// learn it beforehand by reseeding the generator. Time passes only when a test advances it, so
// labels, sounds and callbacks can be checked at exact moments. The play count of "scatter_1"
// stands for the number of steps shown. Engine, audio and dialog state is global, so the tests set
// it up and shut it down around themselves.
class LuckySpinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::SetLogToStderr(false);
    rt::Engine::Create(rt::EngineOptions{});
    rt::Localization::Load("en");
    // A fixed seed makes the shown numbers repeatable; the range test depends on that, because it
    // expects both ends of the range to turn up.
    rt::Random::Seed(4242);
    LoadCanvasScene("Plain");
  }
  void TearDown() override { rt::Engine::Shutdown(); }

  static int Spins() { return AudioPlayer::Instance()->CountPlayed("scatter_1"); }
  // Turns a label such as "X12" into 12. The prefix check only records a failure and carries on,
  // and std::stoi throws if no digits follow.
  static int Shown(const std::string& text) {
    EXPECT_EQ(text.substr(0, 1), "X");
    return std::stoi(text.substr(1));
  }
};

TEST_F(LuckySpinTest, CountsNineRandomNumbersThenHoldsTheDrawnValueAndCloses) {
  rt::Engine& e = rt::Engine::Get();
  int ended = 0;
  bool closedBeforeEnd = false;
  int64_t endedAt = -1;
  LuckySpinComponent* spin = LuckySpinComponent::CreateAndPop(12, {5, 20}, [&] {
    ++ended;
    endedAt = e.NowMicros();
    // Sampled inside the callback, because checking after Advance could not tell whether the
    // dialog closed before or after the callback ran.
    closedBeforeEnd = !DialogManager::Instance()->HasDialog();
  });
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->node()->name, "SlotView");
  EXPECT_TRUE(DialogManager::Instance()->IsTopestDialog(spin->node()));
  EXPECT_EQ(spin->multiNum, 12);

  // Step k shows at k x 0.3 s; look just after each step.
  for (int k = 0; k < 9; ++k) {
    SCOPED_TRACE(k);
    // The first number is on screen as soon as the dialog is created, so step 0 is checked without
    // advancing.
    if (k > 0) e.Advance(0.3, 10000);
    int n = Shown(spin->lblMulti->text);
    EXPECT_GE(n, 5);
    EXPECT_LE(n, 20);
    EXPECT_EQ(Spins(), k + 1);
    // The counter runs down: 9 while the first number shows, 1 while the ninth does.
    EXPECT_EQ(spin->spinCount, 9 - k);
  }
  // Stops 10 ms short of the next step, so the following advance pins the change to 2.7 s within
  // one frame.
  e.Advance(0.29, 10000);
  EXPECT_EQ(Spins(), 9);
  e.Advance(0.01, 10000);  // 2.7 s: the drawn value
  EXPECT_EQ(spin->lblMulti->text, "X12");
  EXPECT_EQ(Spins(), 10);
  e.Advance(0.99, 10000);
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(DialogManager::Instance()->HasDialog());
  e.Advance(0.01, 10000);  // 3.7 s
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(closedBeforeEnd);
  EXPECT_EQ(endedAt, 3700000);
  // Runs well past the close to show that neither the callback nor the sound repeats.
  e.Advance(2, 100000);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(Spins(), 10);
}

TEST_F(LuckySpinTest, ClosesAtThreePointSevenSecondsWhateverTheFrameSize) {
  // Frames are in microseconds. With 1 s frames, 3.7 s falls inside the fourth frame, yet the
  // callback must still read 3700000 from the clock, not 4000000.
  for (int64_t frame : {int64_t{8333}, int64_t{16667}, int64_t{250000}, int64_t{1000000}}) {
    SCOPED_TRACE(frame);
    // A new engine per frame size restarts the clock and the sound count at zero, which the exact
    // checks below rely on. The scene has to be registered again for it.
    rt::Engine& e = rt::Engine::Create(rt::EngineOptions{});
    e.RegisterScene("Plain", [] { rt::ui::MakeCanvas("Canvas"); });
    e.LoadScene("Plain");
    int64_t endedAt = -1;
    LuckySpinComponent::CreateAndPop(7, {5, 20}, [&] { endedAt = e.NowMicros(); });
    e.Advance(5, frame);
    EXPECT_EQ(endedAt, 3700000);
    EXPECT_EQ(Spins(), 10);
  }
}

TEST_F(LuckySpinTest, RandomNumbersCoverTheWholeRangeAndNothingOutside) {
  struct Case {
    int multi;
    std::array<int, 2> range;
  };
  for (const Case& c : {Case{9, {5, 20}}, Case{57, {20, 100}}}) {
    SCOPED_TRACE(c.range[1]);
    std::set<int> seen;
    rt::Engine& e = rt::Engine::Get();
    // Three runs per unit of width: 15 * 3 = 45 runs, or 405 samples, for 5 to 20, and 80 * 3 =
    // 240 runs, or 2160 samples, for 20 to 100.
    for (int run = 0; run < (c.range[1] - c.range[0]) * 3; ++run) {
      LuckySpinComponent* spin = LuckySpinComponent::CreateAndPop(c.multi, c.range, nullptr);
      for (int k = 0; k < 9; ++k) {
        // Read before advancing, so only the nine random numbers are collected and the drawn value
        // shown at 2.7 s stays out of the set.
        seen.insert(Shown(spin->lblMulti->text));
        e.Advance(0.3, 100000);
      }
      EXPECT_EQ(spin->lblMulti->text, "X" + std::to_string(c.multi));
      // Completes the 3.7 s, so this spin has closed before the next run opens another.
      e.Advance(1, 100000);
    }
    EXPECT_EQ(*seen.begin(), c.range[0]);
    EXPECT_EQ(*seen.rbegin(), c.range[1]);
    // Allows a few gaps: integer division gives 15 * 9 / 10 = 13, so at least 14 of the 16 values
    // must appear, and at least 73 of 81 for the wide range.
    EXPECT_GT(seen.size(), static_cast<size_t>(c.range[1] - c.range[0]) * 9 / 10);
  }
}

TEST_F(LuckySpinTest, ASceneLoadDuringTheSpinDropsItQuietly) {
  rt::Engine& e = rt::Engine::Get();
  int ended = 0;
  LuckySpinComponent::CreateAndPop(12, {5, 20}, [&] { ++ended; });
  // One second covers the steps at 0, 0.3, 0.6 and 0.9 s, hence the four sounds expected at the
  // end. A fifth would mean the spin outlived its scene.
  e.Advance(1, 16667);
  e.LoadScene("Plain");
  e.Advance(4, 16667);
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(Spins(), 4);
}

// The two video rewards of a surprise size.

class SpinRewardFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.Open());
    StoreMan::Instance()->rewardVideoResult = true;
  }
  void TearDown() override { world.Close(); }
  template <typename T>
  static T* Top() {
    rt::Node* top = DialogManager::Instance()->TopDialog();
    return top ? top->GetComponent<T>() : nullptr;
  }
  // What the draw before the video gives under this seed.
  static int Drawn(uint64_t seed, bool diamonds) {
    // Seeding again after the draw rewinds the generator, so the flow under test draws the same
    // value. Call this right before starting the flow, since any random number used in between
    // would shift the result.
    rt::Random::Seed(seed);
    int v = diamonds ? GameMan::Instance()->GetDiamondsMulti() : GameMan::Instance()->GetPassWinMulti();
    rt::Random::Seed(seed);
    return v;
  }
  static void Run(double seconds) { rt::Engine::Get().Advance(seconds, 50000); }

  PlayerWorld world;
};

TEST_F(SpinRewardFlowTest, RandomDiamondsAreDrawnFirstRevealedThenReportedAfterTheRewardDialog) {
  for (uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const int expected = Drawn(seed, true);
    std::vector<int> got;
    StoreMan::Instance()->CheckAndGetRandomDiamonds("fail", [&](int n) { got.push_back(n); });
    EXPECT_EQ(StoreMan::Instance()->lastRewardName, "fail");
    LuckySpinComponent* spin = Top<LuckySpinComponent>();
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->multiNum, expected);
    EXPECT_EQ(spin->range, (std::array<int, 2>{20, 100}));
    Run(2.7);
    EXPECT_EQ(spin->lblMulti->text, "X" + std::to_string(expected));
    Run(1);
    // At 3.7 s the spin has given way to the reward dialog. The callback waits for the OK click,
    // so the list is still empty here.
    GetItemComponent* reward = Top<GetItemComponent>();
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(reward->itemCount->text, "+" + std::to_string(expected));
    EXPECT_EQ(reward->itemImage->sprite->name, "diamond");
    EXPECT_TRUE(got.empty());
    ASSERT_TRUE(rt::InputScript::Click("OnOkClicked"));
    EXPECT_EQ(got, std::vector<int>{expected});
    EXPECT_GE(expected, 21);
    EXPECT_LE(expected, 100);
    // The flow itself pays nothing; the caller's claim does.
    EXPECT_EQ(PlayerMan::Instance()->GetDiamonds(), 0);
    EXPECT_FALSE(DialogManager::Instance()->HasDialog());
  }
}

TEST_F(SpinRewardFlowTest, ARandomMultiplierIsReportedWhenTheSpinCloses) {
  for (uint64_t seed : {5u, 6u, 7u, 8u}) {
    SCOPED_TRACE(seed);
    const int expected = Drawn(seed, false);
    std::vector<int> got;
    StoreMan::Instance()->CheckAndGetRandomMulti("success_multi", [&](int m) { got.push_back(m); });
    EXPECT_EQ(StoreMan::Instance()->lastRewardName, "success_multi");
    LuckySpinComponent* spin = Top<LuckySpinComponent>();
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->range, (std::array<int, 2>{5, 20}));
    // With 50 ms frames this stops one frame before the close. Unlike the diamonds flow, no reward
    // dialog follows, so the callback comes with the close itself.
    Run(3.65);
    EXPECT_TRUE(got.empty());
    Run(0.05);
    EXPECT_EQ(got, std::vector<int>{expected});
    EXPECT_GE(expected, 5);
    EXPECT_LE(expected, 20);
    EXPECT_FALSE(DialogManager::Instance()->HasDialog());
  }
}

TEST_F(SpinRewardFlowTest, AVideoThatDoesNotPayGivesZeroAndNoSpin) {
  StoreMan::Instance()->rewardVideoResult = false;
  std::vector<int> got;
  StoreMan::Instance()->CheckAndGetRandomDiamonds("success_diamonds", [&](int n) { got.push_back(n); });
  StoreMan::Instance()->CheckAndGetRandomMulti("success_multi", [&](int m) { got.push_back(m); });
  // Checked before any time passes: both callbacks have already run with 0, so a caller gets an
  // answer even when the video does not pay.
  EXPECT_EQ(got, (std::vector<int>{0, 0}));
  EXPECT_FALSE(DialogManager::Instance()->HasDialog());
  // Longer than a whole 3.7 s spin, so a late sound or a second callback would show up.
  Run(5);
  EXPECT_EQ(AudioPlayer::Instance()->CountPlayed("scatter_1"), 0);
  EXPECT_EQ(got.size(), 2u);
}

// As the result dialogs claim: the diamonds won fly out and are added once, at the first arrival.
TEST_F(SpinRewardFlowTest, TheClaimAfterTheSpinPaysTheDrawnAmountOnce) {
  const int expected = Drawn(11, true);
  rt::Resources::RegisterTemplate("Test/Coin", [](rt::Node* parent) {
    return rt::ui::Image(parent, "coin", "Corvale/UI", "diamond", rt::ui::kCenter, {0, 0}, {48, 48})->node();
  });
  rt::Node* dialog = rt::ui::Fill(rt::Engine::Get().Find("Canvas"), "ResultDialog");
  auto* coins = dialog->AddComponent<CoinsManager>();
  coins->Init(10, dialog, "Test/Coin");
  std::vector<int> balance;
  int ends = 0;
  StoreMan::Instance()->CheckAndGetRandomDiamonds("fail", [&](int n) {
    coins->AddCoins(
        {0, 0, 0}, {200, 500, 0}, 10, [&, n] { PlayerMan::Instance()->AddDiamonds(n, "fail", "", 0, true); },
        [&] { ++ends; });
  });
  Run(3.7);
  ASSERT_TRUE(rt::InputScript::Click("OnOkClicked"));
  for (int k = 0; k < 10; ++k) {
    Run(0.1);
    balance.push_back(PlayerMan::Instance()->GetDiamonds());
  }
  // One sample per 0.1 s: the balance jumps between 0.3 and 0.4 s and then stays level, although
  // ten coins are flying. Paying per coin would make it climb further.
  EXPECT_EQ(balance, (std::vector<int>{0, 0, 0, expected, expected, expected, expected, expected, expected, expected}));
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(AudioPlayer::Instance()->CountPlayed("add_diamonds"), 1);
}

// The indicator of the multiplier bar.

TEST(CorvaleMultiAnimTest, MovesAndBouncesOffBothEnds) {
  struct Case {
    const char* what;
    float x, speed, dt;
    float endX, endSpeed;
  };
  // Overshoot is reflected, not clamped: 140 + 308 * 0.1 = 170.8 is 20.8 past the end at 150, so
  // the indicator lands on 129.2 with its speed reversed. Resting exactly on the end does not flip
  // the speed.
  const Case cases[] = {
      {"past the right end", 140, 308, 0.1f, 129.2f, -308},
      {"past the left end", -140, -308, 0.1f, -129.2f, 308},
      {"inside", 0, 308, 0.1f, 30.8f, 308},
      {"inside, leftwards", 100, -308, 0.05f, 84.6f, -308},
      {"exactly at the end stays", 150, 308, 0, 150, 308},
  };
  rt::Engine::Create(rt::EngineOptions{});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::Node* bar = rt::Engine::Get().CreateNode("bar");
    rt::Node* indicator = rt::Engine::Get().CreateNode("indicator", bar);
    indicator->localPosition = {c.x, 12, 0};
    auto* anim = bar->AddComponent<CorvaleMultiAnim>();
    anim->indicator = indicator;
    anim->moveSpeed = c.speed;
    // Called directly, so the step is exactly the one in the table and no engine frame adds to it.
    anim->Update(c.dt);
    EXPECT_NEAR(indicator->localPosition.x, c.endX, 1e-3);
    EXPECT_FLOAT_EQ(indicator->localPosition.y, 12);
    EXPECT_FLOAT_EQ(anim->moveSpeed, c.endSpeed);
  }
  rt::Engine::Shutdown();
}

TEST(CorvaleMultiAnimTest, RunsToAndFroOnTheFrameClock) {
  for (int64_t frame : {int64_t{16667}, int64_t{33333}, int64_t{100000}}) {
    SCOPED_TRACE(frame);
    rt::Engine& e = rt::Engine::Create(rt::EngineOptions{});
    rt::Node* bar = e.CreateNode("bar");
    rt::Node* indicator = e.CreateNode("indicator", bar);
    auto* anim = bar->AddComponent<CorvaleMultiAnim>();
    anim->indicator = indicator;
    float lo = 0, hi = 0;
    for (int i = 0; i < 20; ++i) {
      // Samples lie about 30.8 units of travel apart and can miss the turning points, which is why
      // the extremes need only pass 100 while 150 stays the hard limit.
      e.Advance(0.1, frame);
      lo = std::min(lo, indicator->localPosition.x);
      hi = std::max(hi, indicator->localPosition.x);
    }
    // 2 s x 308 = 616 units: right to 150, left to -150, then 166 rightwards again.
    EXPECT_NEAR(indicator->localPosition.x, 16, 0.05);
    EXPECT_GT(anim->moveSpeed, 0);
    EXPECT_GE(lo, -150);
    EXPECT_LE(hi, 150);
    EXPECT_LT(lo, -100);
    EXPECT_GT(hi, 100);
    rt::Engine::Shutdown();
  }
}

}  // namespace
