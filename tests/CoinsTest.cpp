// The flying diamonds of a claim: launch pacing, arrivals, the pool, all on the game clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/CoinsManager.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"

namespace {

constexpr const char* kCoin = "Test/Coin";

class CoinsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::SetLogToStderr(false);
    Make();
  }
  void TearDown() override { rt::Engine::Shutdown(); }

  // The frame-length loop calls this again for each pass, so every pass starts with a new engine
  // at time zero, and `dialog` and `coins` point into the latest one.
  void Make() {
    rt::Engine::Create(rt::EngineOptions{});
    rt::Resources::RegisterTemplate(kCoin, [](rt::Node* parent) {
      return rt::ui::Image(parent, "coin", "Corvale/UI", "diamond", rt::ui::kCenter, {0, 0}, {48, 48})->node();
    });
    rt::Node* canvas = rt::ui::MakeCanvas("Canvas");
    dialog = rt::ui::Fill(canvas, "Dialog");
    coins = dialog->AddComponent<CoinsManager>();
  }
  // Pooled coins stay children of the dialog but are inactive, so the active flag alone tells a
  // coin in flight from a waiting one.
  int Flying() const {
    int n = 0;
    for (auto& c : dialog->children())
      if (c->name == "coin" && c->activeSelf()) ++n;
    return n;
  }
  static double Now() { return rt::Engine::Get().NowMicros() / 1e6; }

  rt::Node* dialog = nullptr;
  CoinsManager* coins = nullptr;
};

TEST_F(CoinsManagerTest, InitMakesHiddenCoinsUnderTheParent) {
  coins->Init(10, dialog, kCoin);
  EXPECT_EQ(coins->coinsQueue.size(), 10u);
  for (rt::Node* c : coins->coinsQueue) {
    EXPECT_EQ(c->parent(), dialog);
    EXPECT_FALSE(c->activeSelf());
    EXPECT_EQ(c->localScale, rt::Vec3(1, 1, 1));
  }
  EXPECT_EQ(coins->easeType, rt::kDefaultEase);
}

TEST_F(CoinsManagerTest, TenCoinsLeaveFortyMillisecondsApartAndReportFirstAndLastArrival) {
  // About 60, 20 and 3 frames a second. The expected times are the same for all three, so
  // callbacks must see the exact due time even when it falls inside a long frame.
  for (int64_t frame : {int64_t{16667}, int64_t{50000}, int64_t{333333}}) {
    SCOPED_TRACE(frame);
    Make();
    coins->Init(10, dialog, kCoin);
    const rt::Vec3 start{-100, -200, 0}, target{250, 560, 0};
    std::vector<double> started, ended, continued;
    coins->AddCoins(
        start, target, 10, [&] { started.push_back(Now()); },
        [&] {
          ended.push_back(Now());
          // As the result dialogs do: half a second, then go on.
          rt::Delay(0.5, [&] { continued.push_back(Now()); });
        });
    EXPECT_EQ(coins->targetPosition, target);
    // All ten coins leave the pool and sit at the start point within the call itself, before the
    // first frame runs.
    EXPECT_TRUE(coins->coinsQueue.empty());
    for (auto& c : dialog->children()) EXPECT_EQ(c->WorldPosition(), start);
    rt::Engine::Get().Advance(2, frame);
    EXPECT_EQ(started, std::vector<double>{0.4});
    // The last coin, index 9, leaves at 9 x 0.04 = 0.36 s and flies 0.4 s, landing at 0.76 s; the
    // half-second delay started there ends at 1.26 s.
    EXPECT_EQ(ended, std::vector<double>{0.76});
    EXPECT_EQ(continued, std::vector<double>{1.26});
    EXPECT_EQ(coins->count, 10);
    EXPECT_EQ(coins->coinsQueue.size(), 10u);
    EXPECT_EQ(Flying(), 0);
  }
}

TEST_F(CoinsManagerTest, CoinsInTheAirFollowTheLaunchPace) {
  coins->Init(10, dialog, kCoin);
  coins->AddCoins({0, 0, 0}, {0, 400, 0}, 10, nullptr, nullptr);
  rt::Engine& e = rt::Engine::Get();
  struct Probe {
    double at;
    int flying;
  };
  // Coin i is in the air from i x 0.04 s to i x 0.04 + 0.4 s.
  const Probe probes[] = {{0.01, 1}, {0.05, 2}, {0.21, 6}, {0.37, 10}, {0.41, 9}, {0.61, 4}, {0.77, 0}};
  double now = 0;
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.at);
    e.Advance(p.at - now, 10000);
    now = p.at;
    EXPECT_EQ(Flying(), p.flying);
  }
}

TEST_F(CoinsManagerTest, ACoinArrivesAtTheTargetAndGoesBackToThePool) {
  coins->Init(1, dialog, kCoin);
  // Taken before the launch, because AddCoins empties the queue.
  rt::Node* coin = coins->coinsQueue.front();
  rt::Vec3 seen;
  coins->AddCoins(
      {10, 20, 0}, {300, -40, 0}, 1, [&] { seen = coin->WorldPosition(); }, nullptr);
  // Half of the 0.4 s flight. The easing decides the exact spot, so the checks only ask for a
  // point between the two ends.
  rt::Engine::Get().Advance(0.2, 16667);
  EXPECT_TRUE(coin->activeSelf());
  rt::Vec3 mid = coin->WorldPosition();
  EXPECT_GT(mid.x, 10);
  EXPECT_LT(mid.x, 300);
  rt::Engine::Get().Advance(0.3, 16667);
  EXPECT_EQ(seen, rt::Vec3(300, -40, 0));
  EXPECT_FALSE(coin->activeSelf());
  ASSERT_EQ(coins->coinsQueue.size(), 1u);
  EXPECT_EQ(coins->coinsQueue.front(), coin);
}

TEST_F(CoinsManagerTest, APoolReusedForASecondFlightCountsAfresh) {
  coins->Init(10, dialog, kCoin);
  int starts = 0, ends = 0;
  for (int flight = 0; flight < 2; ++flight) {
    coins->AddCoins(
        {0, 0, 0}, {100, 100, 0}, 10, [&] { ++starts; }, [&] { ++ends; });
    // One second outlasts the 0.76 s effect, so the pool is full again before the second flight; a
    // final count of 10, not 20, shows the reset.
    rt::Engine::Get().Advance(1, 16667);
  }
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(coins->count, 10);
}

// The end callback waits for as many arrivals as were asked for. With 5 asked and 3 pooled the
// count stops at 3, so a caller that continues from that callback must size the pool to its
// largest claim.
TEST_F(CoinsManagerTest, MoreCoinsThanThePoolHoldsNeverReachTheEnd) {
  coins->Init(3, dialog, kCoin);
  int starts = 0, ends = 0;
  coins->AddCoins(
      {0, 0, 0}, {100, 100, 0}, 5, [&] { ++starts; }, [&] { ++ends; });
  rt::Engine::Get().Advance(2, 16667);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 0);
  EXPECT_EQ(coins->count, 3);
}

TEST_F(CoinsManagerTest, TheEffectGoesAwayWithItsDialog) {
  coins->Init(10, dialog, kCoin);
  int calls = 0;
  coins->AddCoins(
      {0, 0, 0}, {100, 100, 0}, 10, [&] { ++calls; }, [&] { ++calls; });
  // The first landing is due at 0.4 s, so at 0.2 s coins are in the air and neither callback has
  // run; destroying the dialog must drop both.
  rt::Engine::Get().Advance(0.2, 16667);
  rt::Engine::Get().Destroy(dialog);
  rt::Engine::Get().Advance(1, 16667);
  EXPECT_EQ(calls, 0);
}

}  // namespace
