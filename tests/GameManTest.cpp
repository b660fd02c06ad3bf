// GameMan on the real player record and storage: results, skips, remote A/B groups, reward
// draws, free skin offers, and the design tool's save against a loopback server.
#include "flow/GameMan.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "config/ConfigMan.h"
#include "flow/LevelMan.h"
#include "helpers/Sandbox.h"
#include "helpers/TempDir.h"
#include "player/CorvaleFreeSkinComponent.h"
#include "player/PlayerMan.h"
#include "runtime/Engine.h"
#include "runtime/Http.h"
#include "runtime/InputScript.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Random.h"
#include "runtime/Storage.h"
#include "runtime/UIBuild.h"
#include "services/AdsManager.h"
#include "services/AnalyseManager.h"
#include "services/DialogManager.h"
#include "services/NoticeComponent.h"
#include "services/RateManager.h"
#include "services/RemoteConfigManager.h"

namespace {

using Events = std::vector<std::pair<std::string, std::string>>;  // name, "id"

// A 5 by 5 level with a wood count of 2, two bricks given as x, y, id and f, and no stored
// solution points.
LevelConfig Level(int id) { return LevelConfig{id, 5, 5, 2, {{1, 1, 1, 0}, {3, 3, 2, 1}}, std::nullopt}; }

SkinConfig Skin(int id, SkinRewardType type = SkinRewardType::Normal) {
  SkinConfig s;
  s.id = id;
  s.image = "skin_" + std::to_string(id);
  s.type = type;
  return s;
}

// Every test gets its own player, storage and engine. Tests that loop over cases call Fresh()
// between them, so that progress, tracked events and claimed skins of one case can't leak into the
// next.
class GameManTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  void TearDown() override { Stop(); }

  // A new player in a new data folder, on a new engine: every manager starts afresh.
  void Start() {
    // The folder comes first because the log, the data directory and the preferences database are
    // all placed in it.
    dir = std::make_unique<TempDir>();
    rt::SetLogToStderr(false);
    rt::SetLogFile((*dir / "corvale.log").string());
    rt::Paths::SetDataDir(dir->path);
    ASSERT_TRUE(rt::Storage::Open(*dir / "prefs.sqlite"));
    rt::Engine& e = rt::Engine::Create(rt::EngineOptions{});
    rt::Localization::Load("en");
    // A fixed seed makes the random draws, and so the share checks below, come out the same on
    // each run.
    rt::Random::Seed(20240601);
    auto canvasScene = [] { rt::ui::MakeCanvas("Canvas"); };
    e.RegisterScene("Plain", canvasScene);
    // Loading the game scene builds only a canvas and raises a counter, which lets tests see how
    // often a level was entered without running one.
    e.RegisterScene("GameScene", [this, canvasScene] {
      ++gameSceneLoads;
      canvasScene();
    });
    e.LoadScene("Plain");

    ConfigMan* cm = ConfigMan::Instance();
    // The tables are filled by hand with levels 1 to 20, three sheep skins and two egg skins.
    // Several tests depend on these sizes: 20 has to be the last level, and a family counts as
    // owned once its few ids are claimed.
    cm->levelConfigs.clear();
    for (int id = 1; id <= 20; ++id) cm->levelConfigs.push_back(Level(id));
    cm->skinConfigs = {Skin(1), Skin(2), Skin(3)};
    cm->skin2Configs = {Skin(1), Skin(2)};
    PlayerMan::Instance()->InitData();
    // These are static members, so a new engine does not reset them.
    CorvaleFreeSkinComponent::lastOffered.reset();
    CorvaleFreeSkinComponent::offers = 0;
    gameSceneLoads = 0;
  }
  void Stop() {
    // Requests are cancelled before the engine goes down, and storage is closed before its folder
    // is deleted. The log is pointed elsewhere before dir.reset(), since its file lies in that
    // folder too.
    rt::Http::CancelAll();
    rt::Engine::Shutdown();
    rt::Storage::Close();
    sandbox::RestoreDataDir();
    rt::SetLogFile("/dev/null");
    dir.reset();
  }
  void Fresh() {
    Stop();
    Start();
  }

  GameMan& gm() { return *GameMan::Instance(); }
  PlayerMan& pm() { return *PlayerMan::Instance(); }
  // The player's progress level, as a record that got there by play.
  void SetProgress(int level) { pm().SetLevel(level); }
  // Sets both the level's data and the current number, as if the level had been entered, but loads
  // no scene.
  void Play(int id) {
    gm().levelConfig = Level(id);
    gm().currentLevel = id;
  }
  // Returns the events in the order they were tracked; an event without an "id" parameter gets an
  // empty string.
  Events Tracked() {
    Events out;
    for (const auto& t : AnalyseManager::Instance()->tracked) {
      auto it = t.params.find("id");
      out.emplace_back(t.name, it == t.params.end() ? "" : it->second);
    }
    return out;
  }
  // The map is optional in the record, so a player without any losses and a level without an entry
  // both give 0.
  int LossCount(int level) {
    const auto& m = pm().player.levelCountMap;
    if (!m) return 0;
    auto it = m->find(level);
    return it == m->end() ? 0 : it->second;
  }
  // Null means either that no dialog is open or that the top one is of another kind.
  NoticeComponent* TopNotice() {
    rt::Node* top = DialogManager::Instance()->TopDialog();
    return top ? top->GetComponent<NoticeComponent>() : nullptr;
  }

  std::unique_ptr<TempDir> dir;
  int gameSceneLoads = 0;
};

// Results.

TEST_F(GameManTest, FirstWinRaisesProgressAndFollowsTheRecord) {
  struct Case {
    int progress, won, level, current;
  };
  // The second case cannot come from the game scene, but shows currentLevel follows the record.
  for (const Case& c : {Case{7, 7, 8, 8}, Case{9, 7, 9, 9}}) {
    SCOPED_TRACE(c.progress);
    Fresh();
    SetProgress(c.progress);
    Play(c.won);
    gm().GameWin();
    EXPECT_EQ(pm().GetLevel(), c.level);
    EXPECT_EQ(gm().currentLevel, c.current);
    EXPECT_EQ(Tracked(), (Events{{"LevelWin", std::to_string(c.won)}}));
    // Searching the stored text shows that the win was written to storage at once, not only kept
    // in memory.
    EXPECT_NE(rt::Storage::GetString(PlayerMan::PLAYER_KEY).find("\"level\":" + std::to_string(c.level)),
              std::string::npos);
  }
}

TEST_F(GameManTest, ReplayWinClearsTheSkipMarkAndMovesOnWithoutTouchingProgress) {
  SetProgress(7);
  // Two marks are set so that the test can tell clearing the replayed level from clearing all of
  // them.
  pm().AddSkipLevel(3);
  pm().AddSkipLevel(5);
  Play(3);
  gm().GameWinWithReplay();
  EXPECT_EQ(pm().GetLevel(), 7);
  EXPECT_FALSE(pm().IsSkippedLevel(3));
  EXPECT_TRUE(pm().IsSkippedLevel(5));
  // The next level follows the one replayed, 3 to 4, and not the progress of 7.
  EXPECT_EQ(gm().currentLevel, 4);
  EXPECT_TRUE(Tracked().empty());
}

TEST_F(GameManTest, LossesAreCountedPerBuiltInLevelOnly) {
  SetProgress(6);
  Play(4);
  gm().GameOver();
  gm().GameOver();
  Play(5);
  gm().GameOver();
  EXPECT_EQ(LossCount(4), 2);
  EXPECT_EQ(LossCount(5), 1);
  EXPECT_EQ(pm().GetLevel(), 6);
  EXPECT_EQ(Tracked(), (Events{{"LevelLost", "4"}, {"LevelLost", "4"}, {"LevelLost", "5"}}));

  // A challenge loss changes no player data.
  const std::string stored = rt::Storage::GetString(PlayerMan::PLAYER_KEY);
  // The flag alone turns GameOver to the challenge branch; the level id stays 4, so a wrongly
  // counted loss would raise LossCount(4) to 3.
  LevelMan::Instance()->playingChallenge = true;
  gm().levelConfig = Level(4);
  gm().GameOver();
  EXPECT_EQ(LossCount(4), 2);
  EXPECT_EQ(rt::Storage::GetString(PlayerMan::PLAYER_KEY), stored);
  EXPECT_EQ(Tracked().back(), (std::pair<std::string, std::string>{"ChallengeLevelLost", "4"}));
}

TEST_F(GameManTest, RefreshIsTrackedOutsideChallenges) {
  Play(9);
  gm().OnRefresh();
  LevelMan::Instance()->playingChallenge = true;
  // The second refresh must leave the list with the single event of level 9.
  gm().OnRefresh();
  EXPECT_EQ(Tracked(), (Events{{"LevelRefresh", "9"}}));
}

TEST_F(GameManTest, ChallengeWinBooksThePlayedLevelAndMovesTheList) {
  SetProgress(5);
  LevelMan* lm = LevelMan::Instance();
  lm->playingChallenge = true;
  lm->levelIdx = 2;
  ServerLevelConfig c;
  // The challenge's own id differs from the id in levelConfig, so the event and the played mark
  // show which of the two is used.
  c._id = 4242;
  gm().levelConfig = Level(1);
  gm().GameWinWithChallenge(c);
  EXPECT_EQ(Tracked(), (Events{{"ChallengeLevelWin", "4242"}}));
  EXPECT_TRUE(pm().IsPlayedChallenge(4242));
  EXPECT_EQ(lm->levelIdx, 3);
  EXPECT_EQ(pm().GetLevel(), 5);
  EXPECT_EQ(gm().currentLevel, 1);

  // The win count goes to the server without a result handler; the answer changes nothing.
  rt::Engine::Get().Step(16667);
  EXPECT_EQ(lm->levelIdx, 3);
}

// The review request comes on the second built-in win since the start, not on the first or
// third; challenge wins do not count.
TEST_F(GameManTest, ReviewIsRequestedOnTheSecondWinOnly) {
  RateManager* rate = RateManager::Instance();
  SetProgress(3);
  ServerLevelConfig challenge;
  challenge._id = 7;
  // These two wins would already reach the threshold if challenges were counted.
  gm().GameWinWithChallenge(challenge);
  gm().GameWinWithChallenge(challenge);
  gm().ShowRate();
  EXPECT_EQ(rate->reviewRequests, 0);

  std::vector<int> afterWin;
  Play(3);
  gm().GameWin();  // first win
  gm().ShowRate();
  afterWin.push_back(rate->reviewRequests);
  Play(1);
  // A replay win counts like a first win, so this is the one that triggers the request.
  gm().GameWinWithReplay();  // second win
  gm().ShowRate();
  afterWin.push_back(rate->reviewRequests);
  Play(4);
  gm().GameWin();  // third win
  gm().ShowRate();
  afterWin.push_back(rate->reviewRequests);
  // reviewRequests is a running total: the repeated 1 means that the third win added nothing.
  EXPECT_EQ(afterWin, (std::vector<int>{0, 1, 1}));
}

// Skips and the next level.

TEST_F(GameManTest, SkipMarksTheLevelRaisesProgressAndLoadsTheNextLevel) {
  struct Case {
    int progress, skipped, level;
  };
  // Skipping level 12 at progress 12 raises it to 13, while progress 20 is never lowered. In both
  // cases play goes on at 13.
  for (const Case& c : {Case{12, 12, 13}, Case{20, 12, 20}}) {
    SCOPED_TRACE(c.progress);
    Fresh();
    SetProgress(c.progress);
    Play(c.skipped);
    gm().SkipLevel();
    EXPECT_TRUE(pm().IsSkippedLevel(c.skipped));
    EXPECT_EQ(pm().GetLevel(), c.level);
    EXPECT_EQ(gm().currentLevel, c.skipped + 1);
    EXPECT_EQ(Tracked(), (Events{{"SkipLevel", std::to_string(c.skipped)}}));
    // The scene is loaded within the call: no frame has run since SkipLevel.
    EXPECT_EQ(gameSceneLoads, 1);
    EXPECT_EQ(rt::Engine::Get().activeScene(), "GameScene");
  }
}

TEST_F(GameManTest, SkippingAChallengeOnlyMovesToTheNextChallenge) {
  SetProgress(4);
  const std::string stored = rt::Storage::GetString(PlayerMan::PLAYER_KEY);
  // The fixture registers no lobby scene, and the second skip ends there.
  rt::Engine::Get().RegisterScene("EditorLevelScene", [] { rt::ui::MakeCanvas("Canvas"); });
  LevelMan* lm = LevelMan::Instance();
  ServerLevelConfig level;
  level._id = 20;  // the built-in table's last id says nothing of a challenge list
  // Two entries give exactly one step forward, from index 0 to 1, before the list runs out.
  lm->levelsMap[LevelType::Newest] = {level, level};
  lm->ChooseLevelType(LevelType::Newest, 0);
  gm().levelConfig = Level(20);
  gm().currentLevel = 4;
  gm().SkipLevel();
  EXPECT_EQ(lm->levelIdx, 1);
  EXPECT_EQ(gm().currentLevel, 4);
  EXPECT_EQ(rt::Storage::GetString(PlayerMan::PLAYER_KEY), stored);
  EXPECT_TRUE(Tracked().empty());
  // The load is checked only after some frames have run. Id 20 would bring up the all-completed
  // box for a built-in level, so the absence of a dialog shows that the challenge path does not
  // look at the built-in table.
  rt::Engine::Get().Advance(0.1);
  EXPECT_EQ(gameSceneLoads, 1);
  EXPECT_FALSE(DialogManager::Instance()->HasDialog());

  // Past the list's last level: back to the lobby.
  gm().SkipLevel();
  rt::Engine::Get().Advance(0.1);
  EXPECT_EQ(gameSceneLoads, 1);
  EXPECT_EQ(rt::Engine::Get().activeScene(), "EditorLevelScene");
}

TEST_F(GameManTest, AfterTheLastLevelTheAllCompletedBoxComesBeforeTheReload) {
  // Level 19 still has a successor, so the scene loads at once and no box appears.
  Play(19);
  gm().EnterNextLevel();
  EXPECT_EQ(gameSceneLoads, 1);
  EXPECT_FALSE(DialogManager::Instance()->HasDialog());

  Play(20);
  gm().EnterNextLevel();
  // The count is still the 1 from level 19: after level 20 the reload waits for the click on OK,
  // which then makes it 2.
  EXPECT_EQ(gameSceneLoads, 1);
  NoticeComponent* notice = TopNotice();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->lbInfo->text, rt::Localization::Get("all_completed"));
  EXPECT_NE(notice->lbInfo->text, "all_completed") << "a text, not its key";
  rt::Engine::Get().Advance(0.3);
  ASSERT_TRUE(rt::InputScript::Click("OnOkClicked"));
  EXPECT_EQ(gameSceneLoads, 2);
  EXPECT_EQ(rt::Engine::Get().activeScene(), "GameScene");
}

// A/B groups and the interstitial interval.

TEST_F(GameManTest, AdsIntervalFollowsTheStoredGroup) {
  EXPECT_EQ(gm().GetAdsInterval(), 30);  // no group stored
  // Group "d" has no interval of its own and falls back to the 30 seconds used without a group.
  for (auto [group, seconds] : std::vector<std::pair<std::string, int>>{{"a", 30}, {"b", 40}, {"c", 50}, {"d", 30}}) {
    pm().SetGroup(ABTestType::AdsInterval, group);
    EXPECT_EQ(gm().GetAdsInterval(), seconds) << group;
  }
}

TEST_F(GameManTest, RemoteGroupsAreTakenWhenReadyAndSetTheInterstitialInterval) {
  AdsManager* ads = AdsManager::Instance();
  // Collecting the intervals into a set makes one comparison cover all places: a single element
  // means that they agree.
  auto intervals = [ads] {
    std::set<int32_t> out;
    for (const auto& [place, info] : ads->adPlaceMap) out.insert(info.interval);
    return out;
  };
  // The places hold milliseconds and the group gives seconds, so "c" with its 50 seconds must turn
  // 30000 into 50000.
  ads->adPlaceMap[AdsPlace::Pass] = {30000, 0};
  ads->adPlaceMap[AdsPlace::Refresh] = {30000, 0};
  pm().SetGroup(ABTestType::AdsInterval, "c");

  // Not ready yet: the stored group sets the interval at once.
  gm().RegisterRemoteConfig();
  EXPECT_EQ(intervals(), (std::set<int32_t>{50000}));

  // Configuration arriving later reaches the groups through the installed callback.
  RemoteConfigManager* rc = RemoteConfigManager::Instance();
  rc->ReceiveRemoteConfig({{"ads", "b"}, {"ink", "k"}});
  EXPECT_EQ(pm().GetRealGroup(ABTestType::AdsInterval), "b");
  EXPECT_EQ(pm().GetRealGroup(ABTestType::Ink), "k");
  // A group that the delivery does not mention stays unset.
  EXPECT_EQ(pm().GetRealGroup(ABTestType::Level), "");
  EXPECT_EQ(intervals(), (std::set<int32_t>{40000}));

  // An empty or missing value keeps the stored group.
  rc->ReceiveRemoteConfig({{"ads", ""}});
  // Here "ads" arrives empty and "ink" not at all; both keep what the earlier delivery set, and
  // the interval stays at 40 seconds.
  EXPECT_EQ(pm().GetRealGroup(ABTestType::AdsInterval), "b");
  EXPECT_EQ(pm().GetRealGroup(ABTestType::Ink), "k");
  EXPECT_EQ(intervals(), (std::set<int32_t>{40000}));
}

// Weighted draws.

TEST_F(GameManTest, RewardDrawsFollowTheirTables) {
  struct Case {
    const char* name;
    int (GameMan::*draw)() const;
    int lo, hi;          // every value in lo..hi, both ends drawn
    int bandLo, bandHi;  // the band of one row...
    double share;        // ...and its percent
  };
  const Case cases[] = {
      {"MultiClaim", &GameMan::GetPassWinMulti, 5, 20, 8, 10, 0.20},
      {"MultiDiamonds", &GameMan::GetDiamondsMulti, 21, 100, 41, 60, 0.40},
  };
  // With 40000 draws the standard deviation of a share is at most about 0.0025, so the tolerance
  // of 0.015 leaves some six deviations of room and still catches a wrong percentage.
  constexpr int kDraws = 40000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<int, int> seen;
    int inBand = 0;
    for (int i = 0; i < kDraws; ++i) {
      int v = (gm().*c.draw)();
      ++seen[v];
      if (v >= c.bandLo && v <= c.bandHi) ++inBand;
    }
    EXPECT_EQ(seen.begin()->first, c.lo);
    EXPECT_EQ(seen.rbegin()->first, c.hi);
    // Together with the two ends this proves that there are no gaps: 5 to 20 must give 16
    // different values, 21 to 100 must give 80.
    EXPECT_EQ(static_cast<int>(seen.size()), c.hi - c.lo + 1);
    EXPECT_NEAR(static_cast<double>(inBand) / kDraws, c.share, 0.015);
  }
}

TEST_F(GameManTest, WeightedDrawEdgeWeights) {
  struct Case {
    const char* name;
    std::vector<PossibilityRow> table;
    std::map<int, double> shares;  // value -> expected share
  };
  // Rows read as low, high, percent. In the shortfall case the rows cover 20 of 100, and the other
  // 80 go to the first row, giving it 10 + 80 = 90 percent. With all percents at zero the first
  // row is taken too, and its range 3 to 4 splits evenly.
  const Case cases[] = {
      {"a zero-percent row is never drawn", {{1, 1, 0}, {2, 2, 100}}, {{2, 1.0}}},
      {"rows past 100 percent are never reached", {{1, 1, 100}, {2, 2, 50}}, {{1, 1.0}}},
      {"a shortfall falls back to the first row", {{1, 1, 10}, {2, 2, 10}}, {{1, 0.9}, {2, 0.1}}},
      {"all-zero percents give the first row", {{3, 4, 0}, {9, 9, 0}}, {{3, 0.5}, {4, 0.5}}},
  };
  constexpr int kDraws = 20000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<int, int> seen;
    for (int i = 0; i < kDraws; ++i) ++seen[gm().GetRandomCfg(c.table)];
    std::set<int> values, expected;
    // The drawn values are copied before the next loop, because seen[v] adds an entry for a value
    // that never came up and would hide its absence.
    for (auto& [v, n] : seen) values.insert(v);
    for (auto& [v, share] : c.shares) {
      expected.insert(v);
      EXPECT_NEAR(static_cast<double>(seen[v]) / kDraws, share, 0.015) << v;
    }
    // The share checks look only at expected values; this one also catches a value that should not
    // have been drawn.
    EXPECT_EQ(values, expected);
  }
  // An empty table has no first row to fall back on and gives 0.
  EXPECT_EQ(gm().GetRandomCfg({}), 0);
}

TEST_F(GameManTest, DrawsRepeatUnderTheSameSeed) {
  auto draws = [this] {
    std::vector<int> out;
    for (int i = 0; i < 50; ++i) out.push_back(gm().GetPassWinMulti());
    return out;
  };
  // Reseeding replaces the fixture's seed and restarts the sequence, so both runs of 50 draws
  // begin at the same point.
  rt::Random::Seed(99);
  std::vector<int> first = draws();
  rt::Random::Seed(99);
  EXPECT_EQ(draws(), first);
}

// Skins.

TEST_F(GameManTest, SkinDrawsSkipOwnedAndRewardSkins) {
  std::vector<SkinConfig> page = {Skin(1), Skin(2, SkinRewardType::Reward), Skin(3), Skin(4, SkinRewardType::WatchAds)};
  std::set<int> drawn;
  for (int i = 0; i < 200; ++i) {
    SkinConfig* s = gm().GetRandomSkinCfg(page, ItemType::EGG_SKIN);
    ASSERT_NE(s, nullptr);
    // Skin() leaves the kind unset, so it is the draw that writes the requested kind into the
    // entry.
    EXPECT_EQ(s->itemType, ItemType::EGG_SKIN);
    // The result points into the caller's list and is not a copy; it is valid only as long as that
    // list is neither resized nor destroyed.
    EXPECT_GE(s, page.data());
    EXPECT_LT(s, page.data() + page.size());
    drawn.insert(s->id);
  }
  EXPECT_EQ(drawn, (std::set<int>{3, 4}));  // 1 is owned from the start, 2 is a Reward skin
  EXPECT_FALSE(gm().IsSkinAllUnlocked(page, ItemType::EGG_SKIN));

  pm().SetClaimedSkin(3, ItemType::EGG_SKIN);
  pm().SetClaimedSkin(4, ItemType::EGG_SKIN);
  EXPECT_EQ(gm().GetRandomSkinCfg(page, ItemType::EGG_SKIN), nullptr);
  // A skin that can't be drawn doesn't count as locked here: the page is complete although id 2
  // was never claimed.
  EXPECT_TRUE(gm().IsSkinAllUnlocked(page, ItemType::EGG_SKIN));  // only the Reward skin is left
  // Ownership is per kind: the same ids are still open as sheep skins.
  EXPECT_FALSE(gm().IsSkinAllUnlocked(page, ItemType::SKIN));
}

TEST_F(GameManTest, FreeSkinDrawPrefersSheepSixTimesInTen) {
  constexpr int kDraws = 5000;
  int sheep = 0;
  for (int i = 0; i < kDraws; ++i) {
    SkinConfig* s = gm().GetRandomSkinsConfig();
    ASSERT_NE(s, nullptr);
    if (s->itemType == ItemType::SKIN) ++sheep;
  }
  // The standard deviation over 5000 draws is about 0.007, so 0.03 leaves room for more than four
  // of them.
  EXPECT_NEAR(static_cast<double>(sheep) / kDraws, 0.6, 0.03);

  // When one family is all owned, the other is drawn every time; when both are, nothing.
  pm().SetClaimedSkin(2, ItemType::SKIN);
  pm().SetClaimedSkin(3, ItemType::SKIN);
  for (int i = 0; i < 100; ++i) {
    SkinConfig* s = gm().GetRandomSkinsConfig();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->itemType, ItemType::EGG_SKIN);
    EXPECT_EQ(s->id, 2);
  }
  pm().SetClaimedSkin(2, ItemType::EGG_SKIN);
  EXPECT_EQ(gm().GetRandomSkinsConfig(), nullptr);
}

TEST_F(GameManTest, FreeSkinIsOfferedAfterAFirstWinOfEverySixthLevel) {
  struct Case {
    int levelId, progress;
    bool offered;
  };
  // An offer needs a level id that is a positive multiple of six and a progress exactly one past
  // it. Level 12 at 13 qualifies; at 12 it has not been won yet, and at 14 the player has already
  // moved on. Zero divides by six too but is left out.
  const Case cases[] = {
      {12, 13, true}, {6, 7, true}, {12, 12, false}, {12, 14, false}, {13, 14, false}, {18, 20, false}, {0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.levelId) + " at " + std::to_string(c.progress));
    // A new player for each case keeps the offer count at 0 or 1 and the skins unclaimed.
    Fresh();
    SetProgress(c.progress);
    int ended = 0;
    EXPECT_EQ(gm().ShowNewSkin(c.levelId, [&] { ++ended; }), c.offered);
    EXPECT_EQ(CorvaleFreeSkinComponent::offers, c.offered ? 1 : 0);
    if (c.offered) {
      ASSERT_TRUE(CorvaleFreeSkinComponent::lastOffered);
      EXPECT_NE(CorvaleFreeSkinComponent::lastOffered->itemType, ItemType::NONE);
      EXPECT_EQ(ended, 0);  // the dialog's close runs it, not the offer
    }
  }

  // Nothing is left to offer.
  Fresh();
  SetProgress(13);
  // Level 12 at progress 13 would qualify, so the false result below comes only from both families
  // being owned.
  for (int id : {2, 3}) pm().SetClaimedSkin(id, ItemType::SKIN);
  pm().SetClaimedSkin(2, ItemType::EGG_SKIN);
  EXPECT_FALSE(gm().ShowNewSkin(12, [] {}));
  EXPECT_EQ(CorvaleFreeSkinComponent::offers, 0);
}

// Design tool.

TEST_F(GameManTest, Utf8StringReplacesBrokenSequences) {
  // The UTF-8 bytes of U+FFFD, the replacement character.
  const std::string R = "\xEF\xBF\xBD";
  // The number of replacements depends on where a sequence breaks. After ED the byte A0 is not
  // allowed, so ED, A0 and 80 are each replaced on their own. E2 82 is a correct beginning that
  // lacks its end, so both bytes together become one replacement, and a following z is kept.
  const std::pair<std::string, std::string> cases[] = {
      {"[{\"id\":1}]", "[{\"id\":1}]"},
      {"Schaf \xC3\xA9 \xE7\xBE\x8A \xF0\x9F\x90\x91", "Schaf \xC3\xA9 \xE7\xBE\x8A \xF0\x9F\x90\x91"},
      {"a\xED\xA0\x80z", "a" + R + R + R + "z"},  // an unpaired surrogate written as UTF-8
      {"a\xC0\xAFz", "a" + R + R + "z"},          // overlong
      {"a\xE2\x82", "a" + R},                     // cut short at the end
      {"a\xE2\x82z", "a" + R + "z"},
      {"\xF4\x90\x80\x80", R + R + R + R},  // past U+10FFFF
      {"\x80x", R + "x"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(GameMan::UTF8String(in), out) << in;
}

// Runs a real HTTP server on its own thread. The handler writes posts, contentType and fields
// under the mutex, and tests take the same lock to read them; fail is set before the save is
// started.
class GameManSaveTest : public GameManTest {
 protected:
  void SetUp() override {
    GameManTest::SetUp();
    // Keeps a proxy configured in the environment from being used for requests to the loopback
    // address.
    setenv("NO_PROXY", "127.0.0.1", 1);
    server.Post("/save_supply_area", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      ++posts;
      contentType = req.get_header_value("Content-Type");
      fields.clear();
      // Form fields are kept as name and value pairs, so a test can compare the whole body and
      // notice an extra field.
      for (const auto& [name, value] : req.params) fields.emplace_back(name, value);
      if (fail) {
        res.status = 500;
        res.set_content("disk full", "text/plain");
      } else {
        res.set_content("ok", "text/plain");
      }
    });
    server.set_keep_alive_max_count(1);  // the client's pooled connection must not hold up stop()
    // The system picks a free port. Binding happens before the thread starts, so the port is known
    // when the address is stored below.
    port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    thread = std::thread([this] { server.listen_after_bind(); });
    // A trailing slash in the setting does not double the path's.
    rt::Storage::SetString(GameMan::kServerUrlKey, "http://127.0.0.1:" + std::to_string(port) + "/");
  }
  void TearDown() override {
    // The server is stopped and its thread joined before the members used by the handler are
    // destroyed. The joinable check covers a SetUp that ended before the thread was started.
    server.stop();
    if (thread.joinable()) thread.join();
    GameManTest::TearDown();
  }

  // Runs frames until the save's message box is up; null when none came in time.
  NoticeComponent* WaitForNotice() {
    // The limit is measured in real time, because the answer comes over a socket and game time
    // says nothing about its arrival. Each turn polls for it and runs one frame, then sleeps
    // briefly to let the server thread work.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      rt::Http::Poll();
      rt::Engine::Get().Step(16667);
      if (NoticeComponent* n = TopNotice()) return n;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));  // real sockets
    }
    return nullptr;
  }

  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::mutex mutex;
  int posts = 0;
  bool fail = false;
  std::string contentType;
  std::vector<std::pair<std::string, std::string>> fields;
};

TEST_F(GameManSaveTest, SavePostsTheWholeTableAsOneFormField) {
  ConfigMan* cm = ConfigMan::Instance();
  cm->levelGroupConfigs["b"] = {Level(1)};
  // The group chosen in the editor decides which table is changed and sent; only "b", with its
  // single level, may be affected.
  gm().editorGroup = "b";

  LevelConfig added{0, 3, 4, 1, {{0, 1, 6, 0}}, std::vector<BrickPos>{{2, 3}}};
  added.id = 9;  // not in the table: appended as id 2
  gm().SaveLevelConfig(added);

  NoticeComponent* notice = WaitForNotice();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->lbInfo->text, "save success");
  std::lock_guard lock(mutex);
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(contentType, "application/x-www-form-urlencoded");
  // The text is compared exactly, so the order of keys matters as well as the values. A level
  // without a solution is written with "points":null, not with an empty list.
  const std::string table =
      R"([{"id":1,"width":5,"height":5,"woodCount":2,"bricks":[{"x":1,"y":1,"id":1,"f":0},{"x":3,"y":3,"id":2,"f":1}],"points":null},)"
      R"({"id":2,"width":3,"height":4,"woodCount":1,"bricks":[{"x":0,"y":1,"id":6,"f":0}],"points":[{"x":2,"y":3}]}])";
  EXPECT_EQ(fields, (std::vector<std::pair<std::string, std::string>>{{"content", table}}));
  // The table in memory must give the same text that was posted.
  EXPECT_EQ(gm().GetLevelConfigs(), table);
  EXPECT_EQ(cm->levelConfigs.size(), 20u);  // the base table is another group
}

TEST_F(GameManSaveTest, AFailedSaveShowsTheErrorAndKeepsTheChange) {
  // The handler now answers 500 with a body; the message box shows the status and not that body.
  fail = true;
  LevelConfig changed = Level(2);
  changed.woodCount = 7;
  gm().SaveLevelConfig(changed);  // editorGroup "" is the base table; id 2 is replaced

  NoticeComponent* notice = WaitForNotice();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->lbInfo->text, "save failed:HTTP 500");
  EXPECT_EQ(ConfigMan::Instance()->levelConfigs.size(), 20u);
  // Index 1 holds id 2. The new wood count is still there after the failure, so the change is made
  // in memory and not rolled back, and the size of 20 shows a replacement rather than an append.
  EXPECT_EQ(ConfigMan::Instance()->levelConfigs[1].woodCount, 7);
  std::lock_guard lock(mutex);
  EXPECT_EQ(posts, 1);
}

}  // namespace
