// The game scene from load to result: kinds of play, booking, the delayed result dialogs, the
// rating prompt and the buttons.
#include <gtest/gtest.h>

#include <algorithm>

#include "BoardTestKit.h"
#include "board/LevelSource.h"
#include "flow/LevelMan.h"
#include "flow/ReviewMan.h"
#include "player/PlayerMan.h"
#include "runtime/SpriteRenderer.h"
#include "runtime/UIGraphic.h"
#include "services/AnalyseManager.h"
#include "services/AudioPlayer.h"
#include "services/DialogManager.h"

namespace {
using namespace boardkit;

struct Outcome {
  bool reported = false;
  bool won = false;
  bool hasReward = false;
  int64_t at = 0;
};

// Presses Run and follows the clock until the result is reported. The result may reload the
// scene, so the handler is taken back only from a scene that is still there.
Outcome RunToResult(WormGameScene* s) {
  Outcome o;
  s->onResult = [&o](bool won, bool hasReward) { o = {true, won, hasReward, rt::Engine::Get().NowMicros()}; };
  rt::NodeRef scene = s->node()->Ref();
  s->run.OnRunClicked();
  for (int i = 0; i < 3000 && !o.reported; ++i) rt::Engine::Get().Step(10000);
  if (scene) s->onResult = nullptr;
  return o;
}

bool HasDialog() { return DialogManager::Instance()->HasDialog(); }

// Seconds from `from` until a dialog is open, stepping 10 ms frames; -1 when none opens.
double SecondsUntilDialog(int64_t from, double limit = 5) {
  rt::Engine& e = rt::Engine::Get();
  while (!HasDialog()) {
    if (e.NowMicros() - from > rt::SecondsToMicros(limit)) return -1;
    e.Step(10000);
  }
  return (e.NowMicros() - from) / 1e6;
}

int Asked(const std::string& event) {
  auto& tracked = AnalyseManager::Instance()->tracked;
  return static_cast<int>(std::count_if(tracked.begin(), tracked.end(), [&](auto& t) { return t.name == event; }));
}

int LevelCount(int level) {
  auto& map = PlayerMan::Instance()->player.levelCountMap;
  if (!map) return 0;
  auto it = map->find(level);
  return it == map->end() ? 0 : it->second;
}

// Safe: no wolf, no grass. Lost: a wolf walks up to the sheep.
LevelConfig Safe(int id = kFixtureId) {
  LevelConfig c = Level({B(kSheep, 10, 10)}, 1);
  c.id = id;
  return c;
}
LevelConfig Lost(int id = kFixtureId) {
  LevelConfig c = Level({B(kSheep, 10, 10), B(kWolf, 6, 10)}, 1);
  c.id = id;
  return c;
}

ServerLevelConfig Record(int id, const std::string& content) {
  ServerLevelConfig r;
  r._id = id;
  r.content = content;
  return r;
}

TEST(Scene, AFirstWinPaysAndTheSuccessDialogComes0_8sLater) {
  World w;
  PlayerMan::Instance()->SetLevel(kFixtureId);
  WormGameScene* s = w.Load(Safe());
  AudioPlayer::Instance()->ClearPlayed();
  Outcome o = RunToResult(s);
  ASSERT_TRUE(o.reported && o.won);
  EXPECT_TRUE(o.hasReward);
  EXPECT_EQ(s->gameStep, GameStep::Win);
  EXPECT_EQ(PlayerMan::Instance()->GetLevel(), kFixtureId + 1);
  EXPECT_EQ(AudioPlayer::Instance()->CountPlayed("right"), 1);

  // The win mark stands one unit below the first sheep's picture.
  ASSERT_TRUE(s->result.ndWin->activeSelf());
  rt::Vec3 sheep = First(WormType::Sheep)->GetSpriteObject()->WorldPosition();
  EXPECT_NEAR(s->result.ndWin->WorldPosition().x, sheep.x, 1e-5);
  EXPECT_NEAR(s->result.ndWin->WorldPosition().y, sheep.y - 1, 1e-5);

  // No interstitial is ready here: 0.4 s, the attempt, 0.4 s, then the dialog.
  EXPECT_NEAR(SecondsUntilDialog(o.at), 0.8, 0.0101);
  EXPECT_EQ(Asked("WatchISNotPrepared"), 1);
  EXPECT_EQ(AudioPlayer::Instance()->CountPlayed("level_win"), 1);

  // Reported once: a second win or a late fail changes nothing.
  s->result.OnWin();
  s->result.OnFail();
  EXPECT_EQ(PlayerMan::Instance()->GetLevel(), kFixtureId + 1);
  EXPECT_EQ(LevelCount(kFixtureId), 0);

  // Winning it again later is a replay: no reward, the progress stays.
  GameMan::Instance()->currentLevel = kFixtureId;
  s = w.Reload();
  o = RunToResult(s);
  ASSERT_TRUE(o.won);
  EXPECT_FALSE(o.hasReward);
  EXPECT_EQ(PlayerMan::Instance()->GetLevel(), kFixtureId + 1);
  EXPECT_EQ(GameMan::Instance()->currentLevel, kFixtureId + 1);
}

TEST(Scene, ALossIsCountedAndTheFailDialogComes2_3sLater) {
  World w;
  WormGameScene* s = w.Load(Lost());
  AudioPlayer::Instance()->ClearPlayed();
  Outcome o = RunToResult(s);
  ASSERT_TRUE(o.reported);
  EXPECT_FALSE(o.won);
  EXPECT_EQ(s->gameStep, GameStep::End);
  EXPECT_EQ(LevelCount(kFixtureId), 1);
  EXPECT_EQ(AudioPlayer::Instance()->CountPlayed("wrong"), 1);
  // The lose mark goes under the sheep the wolf reached.
  ElementView* sheep = First(WormType::Sheep);
  ASSERT_TRUE(sheep->stopMoving);
  EXPECT_NEAR(s->result.ndLose->WorldPosition().y, sheep->GetSpriteObject()->WorldPosition().y - 1, 1e-5);

  EXPECT_NEAR(SecondsUntilDialog(o.at), 2.3, 0.0101);
  EXPECT_EQ(Asked("WatchISNotPrepared"), 1);
}

TEST(Scene, ReviewAndEditorTryPlaysEndWithoutDialogs) {
  World w;
  // Review: the level comes from the review list; a loss reloads it at once and books nothing.
  ReviewMan::Instance()->isReview = true;
  ReviewMan::Instance()->levelConfigs = {Record(
      57,
      R"({"width":24,"height":24,"bricks":[{"x":10,"y":10,"id":1,"f":0},{"x":6,"y":10,"id":2,"f":0}],"hints":[{"x":9,"y":10,"d":0},{"x":11,"y":10,"d":0}]})")};
  WormGameScene* s = w.Load(Safe());
  EXPECT_EQ(s->config.id, 57);
  EXPECT_EQ(s->config.bricks.size(), 2u);
  EXPECT_EQ(s->stakes.woodCount, 2);
  ASSERT_TRUE(s->config.points.has_value());
  EXPECT_EQ(s->config.points->size(), 2u);
  ASSERT_TRUE(s->serverConfig.has_value());
  EXPECT_EQ(GameMan::Instance()->levelConfig.id, 57);
  Outcome o = RunToResult(s);
  ASSERT_TRUE(o.reported);
  EXPECT_FALSE(o.won);
  World::Frames();
  EXPECT_NE(WormGameScene::Instance, s);
  EXPECT_EQ(WormGameScene::Instance->gameStep, GameStep::Draw);
  EXPECT_EQ(SecondsUntilDialog(rt::Engine::Get().NowMicros(), 3), -1);
  EXPECT_EQ(LevelCount(57), 0);
  ReviewMan::Instance()->isReview = false;

  // Editor try: marks only. A win is still reported (a replay here), a loss is not booked.
  LevelMan::Instance()->tryLevelConfig = Safe();
  s = w.Load(Lost());
  EXPECT_TRUE(s->IsTryLevel());
  EXPECT_EQ(s->config.bricks.size(), 1u);
  int current = GameMan::Instance()->currentLevel;
  o = RunToResult(s);
  ASSERT_TRUE(o.won);
  EXPECT_TRUE(s->result.ndWin->activeSelf());
  EXPECT_EQ(GameMan::Instance()->currentLevel, current + 1);
  EXPECT_EQ(SecondsUntilDialog(o.at, 3), -1);

  LevelMan::Instance()->tryLevelConfig = Lost();
  s = w.Load(Safe());
  o = RunToResult(s);
  ASSERT_TRUE(o.reported && !o.won);
  EXPECT_TRUE(s->result.ndLose->activeSelf());
  EXPECT_EQ(SecondsUntilDialog(o.at, 3), -1);
  EXPECT_EQ(LevelCount(kFixtureId), 0);
  EXPECT_EQ(Asked("WatchISNotPrepared"), 0);
}

TEST(Scene, AWonChallengeIsBookedAsAChallengeWithoutReward) {
  World w;
  LevelMan* lm = LevelMan::Instance();
  lm->playingChallenge = true;
  lm->currentLevelType = LevelType::Newest;
  // Id 1 is also the player's level and a new player's hint level; neither counts here.
  lm->levelsMap[LevelType::Newest] = {
      Record(1, R"({"width":24,"height":24,"bricks":[{"x":10,"y":10,"id":1,"f":0}],"hints":[]})")};
  WormGameScene* s = w.Load(Safe());
  EXPECT_EQ(s->config.id, 1);
  EXPECT_EQ(s->stakes.woodCount, LevelSource::kServerLevelWoodCount);
  EXPECT_EQ(s->stakes.ndHintView->ChildCount(), 0);
  Outcome o = RunToResult(s);
  ASSERT_TRUE(o.won);
  EXPECT_FALSE(o.hasReward);
  EXPECT_TRUE(PlayerMan::Instance()->IsPlayedChallenge(1));
  EXPECT_EQ(PlayerMan::Instance()->GetLevel(), 1);
  EXPECT_EQ(lm->levelIdx, 1);
  EXPECT_NEAR(SecondsUntilDialog(o.at), 0.8, 0.0101);
}

TEST(Scene, RetryAsksForAnInterstitialOutsideTryLevelsOnly) {
  World w;
  WormGameScene* s = w.Load(Lost());
  RunToResult(s);
  int asked = Asked("WatchISNotPrepared");
  s->RetryClicked();
  World::Frames();
  EXPECT_NE(WormGameScene::Instance, s);
  EXPECT_EQ(Asked("WatchISNotPrepared"), asked + 1);

  s = w.Load(Lost(), true);
  asked = Asked("WatchISNotPrepared");
  s->RetryClicked();
  World::Frames();
  EXPECT_NE(WormGameScene::Instance, s);
  EXPECT_TRUE(WormGameScene::Instance->IsTryLevel());
  EXPECT_EQ(Asked("WatchISNotPrepared"), asked);
}

TEST(Scene, TheRatingPromptComesOnAFreshlyReachedLevelOncePerRun) {
  const struct {
    int level, playerLevel;
    bool challenge, rated, pops;
  } cases[] = {
      {13, 13, false, false, true}, {8, 8, false, false, true},   {13, 14, false, false, false},
      {13, 13, true, false, false}, {13, 13, false, true, false}, {12, 12, false, false, false},
  };
  for (const auto& c : cases) {
    World w;  // a new run of the app
    for (int id = kFixtureId; id <= 13; ++id) ConfigMan::Instance()->SetLevelConfig(Safe(id), "a");
    PlayerMan::Instance()->SetLevel(c.playerLevel);
    if (c.rated) PlayerMan::Instance()->SetRated();
    if (c.challenge) {
      LevelMan::Instance()->playingChallenge = true;
      LevelMan::Instance()->levelsMap[LevelType::Recommend] = {
          Record(c.level, R"({"width":24,"height":24,"bricks":[{"x":10,"y":10,"id":1,"f":0}]})")};
    }
    WormGameScene* s = w.Load(Safe(c.level));
    ASSERT_EQ(s->config.id, c.level);
    EXPECT_EQ(HasDialog(), c.pops) << c.level << " for a player on " << c.playerLevel;
    EXPECT_EQ(GameMan::Instance()->showedRate, c.pops);
    // Never twice in one run.
    w.Reload();
    EXPECT_FALSE(HasDialog()) << c.level;
  }
}

TEST(Scene, LevelChoiceTitlesAndGridLines) {
  World w(rt::Backend::Software);
  // A built-in level past the last one plays the last one.
  GameMan::Instance()->currentLevel = 99;
  rt::Engine::Get().LoadScene("GameScene");
  rt::Engine::Get().Step(0);
  WormGameScene* s = WormGameScene::Instance;
  EXPECT_EQ(s->config.id, ConfigMan::Instance()->GetMaxLevel());
  EXPECT_EQ(s->lblLevel->text, "Level " + std::to_string(s->config.id));
  EXPECT_EQ(s->board.ndLineView->ChildCount(), 0);
  EXPECT_TRUE(s->ndNormal->activeSelf());
  EXPECT_FALSE(s->ndEditor->activeSelf());
  EXPECT_FALSE(s->result.ndWin->activeSelf() || s->result.ndLose->activeSelf());
  EXPECT_FALSE(s->fps->activeSelf());

  // A designer try of a 10 x 6 board: 11 + 7 lines on the cell borders, drawn only.
  s = w.Load(Level({B(kSheep, 2, 2)}, 0, 10, 6), true);
  EXPECT_EQ(s->lblLevel2->text, "Level 5");
  ASSERT_EQ(s->board.ndLineView->ChildCount(), 18);
  rt::Node* firstVertical = s->board.ndLineView->ChildAt(0);
  rt::Node* firstHorizontal = s->board.ndLineView->ChildAt(11);
  rt::Vec3 cell00 = s->board.GetBrickPos(0, 0);
  EXPECT_NEAR(firstVertical->localPosition.x, cell00.x - 0.15, 1e-5);
  EXPECT_NEAR(firstHorizontal->localPosition.y, cell00.y - 0.15, 1e-5);
  EXPECT_NEAR(firstVertical->localPosition.y, (cell00.y + s->board.GetBrickPos(0, 5).y) / 2, 1e-5);
  auto* line = firstVertical->GetComponent<rt::SpriteRenderer>();
  EXPECT_NEAR(line->drawSize.y, 1.8, 1e-5);
  EXPECT_NEAR(line->drawSize.x, 0.02, 1e-6);
}

TEST(Scene, ButtonsLeaveOrReloadTheScene) {
  World w;
  for (const char* name : {"StartScene", "EditorScene", "WormEditorScene", "EditorLevelScene"})
    rt::Engine::Get().RegisterScene(name, [] {});
  auto after = [](auto press) {
    press();
    World::Frames();
    return rt::Engine::Get().activeScene();
  };
  WormGameScene* s = w.Load(Safe());
  EXPECT_EQ(after([s] { s->OnHomeClicked(); }), "StartScene");
  s = w.Load(Safe(), true);
  EXPECT_EQ(after([s] { s->BackClicked(); }), "EditorScene");
  LevelMan::Instance()->playingChallenge = true;
  LevelMan::Instance()->levelsMap[LevelType::Recommend] = {Record(40, R"({"width":24,"height":24,"bricks":[]})")};
  s = w.Load(Safe(), true);
  EXPECT_EQ(after([s] { s->BackClicked(); }), "WormEditorScene");
  s = w.Load(Safe());
  EXPECT_EQ(after([s] { s->OnHomeClicked(); }), "EditorLevelScene");
  LevelMan::Instance()->playingChallenge = false;

  // Next tries the following built-in level of group "a"; past the table it does nothing.
  LevelConfig three = Safe();
  three.id = 3;
  s = w.Load(three, true);
  after([s] { s->OnNextClicked(); });
  ASSERT_NE(WormGameScene::Instance, s);
  s = WormGameScene::Instance;
  EXPECT_EQ(s->config.id, 4);
  EXPECT_EQ(s->lblLevel->text, "Level 4");
  GameMan::Instance()->levelConfig.id = kFixtureId;
  s = w.Reload();
  after([s] { s->OnNextClicked(); });
  EXPECT_EQ(WormGameScene::Instance, s);

  // Skins open the sheep skin dialog.
  s->SkinClicked();
  EXPECT_TRUE(HasDialog());
}

}  // namespace
