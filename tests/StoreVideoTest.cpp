// Rewarded videos through the store: the desktop ad network end to end, the listener's timing
// rules, the default reward, start-up registration and the development switch.
#include <gtest/gtest.h>

#include <optional>

#include "StoreTestKit.h"
#include "flow/LogicMan.h"
#include "player/GetItemComponent.h"
#include "runtime/UIGraphic.h"
#include "services/AppsMan.h"

namespace {
using namespace storekit;

// Follows a rewarded video from the request to the payout at three depths: through the desktop ad
// network, by calling the store's listener methods directly, and through the rewardVideoResult
// switch, which bypasses ads. A request leaves its name and handler in the StoreMan singleton, and
// the result of a shown video is settled half a second after it closes. With a handler, the store
// only reports true or false; without one, a paid video opens a reward dialog whose OK button adds
// 50 diamonds. Tests that need a real video must call StartAds first, or the request is refused at
// once.
class StoreVideo : public StoreTest {};

TEST_F(StoreVideo, WatchedToTheEndPaysClosedEarlyPaysNothing) {
  struct Row {
    const char* name;
    bool withHandler;
    bool closeEarly;
  };
  const Row rows[] = {
      {"handler, watched", true, false},
      {"handler, closed early", true, true},
      {"no handler, watched", false, false},
      {"no handler, closed early", false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The counts checked below are absolute, so each row needs an empty data folder and a newly
    // opened world.
    Restart();
    std::vector<std::string> design;
    MediationManager::Instance()->analytics.designEvent = [&](const std::string& e) { design.push_back(e); };
    StartAds();
    std::optional<int64_t> closedAt;
    // Notes the engine time of the close, from which the settling delay is measured.
    Network().Rewarded.OnAdHiddenEvent += [&](auto&, auto&) { closedAt = Now(); };

    std::vector<bool> answers;
    int64_t answeredAt = 0;
    std::function<void(bool)> handler;
    // Without a handler the std::function stays empty, and that is what selects the default
    // reward.
    if (row.withHandler)
      handler = [&](bool paid) {
        answers.push_back(paid);
        answeredAt = Now();
      };
    StoreMan::Instance()->CheckAndShowRewardVideo("hint", handler);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(Network().IsFullscreenAdShowing());
    EXPECT_EQ(design, std::vector<std::string>{"RewardedStoreMan:succeeded"});  // placed under the store's name

    if (row.closeEarly) {
      // Two seconds is before the video's end, so closing here must not pay.
      Advance(2);
      Click("btnAdClose");
    }
    // Watched, it closes itself at its end.
    for (int i = 0; i < 600 && !closedAt; ++i) Frame();
    // The loop gives up after 600 frames of 16667 microseconds, about 10 s. Stopping here keeps
    // the later reads of *closedAt from using an empty optional.
    ASSERT_TRUE(closedAt.has_value());
    // The two steps bracket the delay: after 0.4 s nothing may have been answered, and after 0.6 s
    // the answer must be in. The frame in which the close happened adds at most 0.017 s, which
    // still leaves the first check below 0.5 s.
    Advance(0.4);
    EXPECT_TRUE(answers.empty()) << "settled before 0.5 s";
    Advance(0.2);

    bool paid = !row.closeEarly;
    if (row.withHandler) {
      EXPECT_EQ(answers, std::vector<bool>{paid});
      EXPECT_EQ(answeredAt - *closedAt, 500000);
    }
    auto watched = Tracked("WatchRVSource");
    ASSERT_EQ(watched.size(), paid ? 1u : 0u);
    if (paid) {
      EXPECT_EQ(watched[0].params, (AnalyseManager::Params{{"name", "hint"}, {"game", "Corvale"}}));
    }
    // The ads manager and the store each count a paid video.
    EXPECT_EQ(PlayerMan::Instance()->player.rewardedAdCount, paid ? 2 : 0);

    // Only a paid video without a handler brings the default reward.
    auto* reward = Top<GetItemComponent>();
    // Of the four rows, only "no handler, watched" expects the dialog.
    ASSERT_EQ(reward != nullptr, paid && !row.withHandler);
    EXPECT_EQ(Diamonds(), 0);
    if (reward) {
      EXPECT_EQ(reward->itemImage->sprite->name, "carrot");
      EXPECT_EQ(reward->itemCount->text, "+50");
      Click("OnOkClicked");
      EXPECT_EQ(Diamonds(), 50);
    }
    EXPECT_FALSE(DialogManager::Instance()->HasDialog());
  }
}

TEST_F(StoreVideo, NoVideoReadyAnswersFalseAtOnceAndShowsNothing) {
  // The SDK is not started, so nothing has loaded.
  std::vector<bool> answers;
  // The handler runs inside this call, so its answer is checked without advancing the clock.
  StoreMan::Instance()->CheckAndShowRewardVideo("skip", [&](bool paid) { answers.push_back(paid); });
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_EQ(StoreMan::Instance()->rewardVideoName, "skip");
  StoreMan::Instance()->CheckAndShowRewardVideo("skin_store", nullptr);
  // One second is longer than the 0.5 s settling delay, so a late second answer or a default
  // reward would have appeared by now.
  Advance(1);
  EXPECT_EQ(answers.size(), 1u);
  EXPECT_FALSE(DialogManager::Instance()->HasDialog());
  EXPECT_EQ(Diamonds(), 0);
}

TEST_F(StoreVideo, AVideoThatFailsToShowAnswersFalseWithoutAClose) {
  StartAds();
  // Armed after StartAds has loaded a video, so the failure comes from displaying it and not from
  // having nothing to show, which is the case tested above.
  Network().FailNextShow(platform::DesktopAdNetwork::ShowFault::DisplayFails);
  std::vector<bool> answers;
  StoreMan::Instance()->CheckAndShowRewardVideo("undo", [&](bool paid) { answers.push_back(paid); });
  Advance(1);
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_FALSE(Network().IsFullscreenAdShowing());
  // The handler must be dropped after it has answered, or the outcome of a later video would reach
  // it as well.
  EXPECT_FALSE(StoreMan::Instance()->watchAdsAction);
  EXPECT_EQ(Diamonds(), 0);
}

// The listener as the ads manager drives it: what the pending handler hears, and when.
TEST_F(StoreVideo, PayoutIsSettledHalfASecondAfterTheClose) {
  struct Row {
    const char* name;
    std::vector<std::string> script;  // listener calls; "wait" advances 0.3 s
    std::optional<bool> answer;       // what the handler heard once all is done
  };
  // The close starts a 0.5 s wait and the reward flag is read when it ends. A reward at 0.3 s is
  // therefore counted, while one at 0.6 s comes after the handler has already heard false. A
  // refusal with no close has to answer by itself, since no wait is ever started.
  const Row rows[] = {
      {"reward before the close", {"begin", "reward", "end"}, true},
      {"closed without a reward", {"begin", "end"}, false},
      {"reward 0.3 s after the close", {"begin", "end", "wait", "reward"}, true},
      {"reward 0.6 s after the close", {"begin", "end", "wait", "wait", "reward"}, false},
      {"refused reward", {"begin", "refused", "end"}, false},
      {"failed to display, no close follows", {"refused"}, false},
      {"a new video forgets an old reward", {"reward", "begin", "end"}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StoreMan* store = StoreMan::Instance();
    std::optional<bool> heard;
    int calls = 0;
    store->rewardVideoName = "undo";
    // Name and handler are placed directly in the store because no request is made; the script
    // plays the part of the ads manager.
    store->watchAdsAction = [&](bool paid) {
      heard = paid;
      ++calls;
    };
    for (const std::string& step : row.script) {
      if (step == "begin") store->OnShowVideoAdBegin();
      if (step == "reward") store->OnRewardedVideoFinished(true);
      if (step == "refused") store->OnRewardedVideoFinished(false);
      if (step == "end") store->OnShowVideoAdEnd();
      if (step == "wait") Advance(0.3);
    }
    Advance(1);
    EXPECT_EQ(heard, row.answer);
    // Exactly one answer per video, even when a refusal is followed by a close or a reward arrives
    // after settling.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(store->watchAdsAction);
    if (*row.answer) {  // cleared after a payout
      EXPECT_FALSE(store->isRewarded);
    }
    // Rows share one store without a restart. The row with the 0.6 s reward can leave its flag
    // set, and a new begin clears it before the next row.
    store->OnShowVideoAdBegin();
  }
  EXPECT_EQ(Diamonds(), 0);  // handlers grant their own rewards
}

TEST_F(StoreVideo, StartUpRegistersTheStoreOnce) {
  AdsManager* ads = AdsManager::Instance();
  // SetUp has already registered the store. Removing it first means that the listener found below
  // was set by StartGame.
  ads->SetAdListener(nullptr);
  LogicMan::Instance()->StartGame();
  EXPECT_EQ(ads->adListener, StoreMan::Instance());
  StoreMan::Instance()->Init();
  EXPECT_EQ(ads->adListener, StoreMan::Instance());
  EXPECT_EQ(StoreMan::Instance()->node()->name, "StoreMan");
}

// The development switch answers without the ad network, as a finished or an unfinished video.
TEST_F(StoreVideo, SwitchAnswersAtOnceWithoutTheAdNetwork) {
  // Requests are compared with this starting count, and refused ones count too.
  int asked = StoreMan::Instance()->rewardVideoRequests;
  std::vector<bool> answers;
  auto record = [&](bool paid) { answers.push_back(paid); };

  StoreMan::Instance()->rewardVideoResult = false;
  StoreMan::Instance()->CheckAndShowRewardVideo("fail", record);
  StoreMan::Instance()->rewardVideoResult = true;
  StoreMan::Instance()->CheckAndShowRewardVideo("success_diamonds", record);
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
  EXPECT_EQ(StoreMan::Instance()->rewardVideoRequests, asked + 2);
  EXPECT_EQ(StoreMan::Instance()->lastRewardName, "success_diamonds");
  // Only the successful answer is tracked as a watched video.
  EXPECT_EQ(Tracked("WatchRVSource").size(), 1u);
  // HasInstance is tested first, so Network() is reached only if a mediation manager already
  // exists.
  EXPECT_FALSE(MediationManager::HasInstance() && Network().IsFullscreenAdShowing());

  // The switch is still true from above, so this request without a handler takes the default
  // reward path.
  StoreMan::Instance()->CheckAndShowRewardVideo("skin_store", nullptr);
  auto* reward = Top<GetItemComponent>();
  ASSERT_NE(reward, nullptr);
  EXPECT_EQ(reward->itemImage->sprite->name, "carrot");
  Click("OnOkClicked");
  EXPECT_EQ(Diamonds(), 50);
}

// The shared app manager answers for this game through the store and the player record.
TEST_F(StoreVideo, AppsManForwardsToTheStoreAndTheBalance) {
  AppsMan* apps = AppsMan::Instance();
  EXPECT_EQ(apps->GetWatchAdsDiamonds(), 50);
  PlayerMan::Instance()->AddDiamonds(120);
  EXPECT_EQ(apps->GetDiamonds(), 120);

  std::vector<bool> answers;
  auto record = [&](bool paid) { answers.push_back(paid); };
  apps->CheckAndShowRewardVideo("hint", record);  // nothing loaded yet
  StoreMan::Instance()->rewardVideoResult = true;
  apps->CheckAndShowRewardVideo("undo", record);
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
  EXPECT_EQ(StoreMan::Instance()->rewardVideoName, "undo");
  // Of the two requests so far, only "undo" was paid.
  EXPECT_EQ(Tracked("WatchRVSource").size(), 1u);

  apps->CheckAndShowRewardVideo("skin_store", nullptr);
  ASSERT_NE(Top<GetItemComponent>(), nullptr);
  Click("OnOkClicked");
  // 120 added directly plus the default 50. The paid "undo" request added nothing, because its
  // handler only recorded the answer.
  EXPECT_EQ(apps->GetDiamonds(), 170);
}

}  // namespace
