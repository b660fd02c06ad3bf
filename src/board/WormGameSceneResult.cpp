// The end of a play: booking the result, the marks, the delayed interstitial and result dialogs,
// and the buttons that leave or reload the scene.
#include "board/ElementView.h"
#include "board/WormGameScene.h"
#include "config/ConfigMan.h"
#include "flow/CorvaleFailComponent.h"
#include "flow/CorvaleSuccessComponent.h"
#include "flow/GameMan.h"
#include "flow/LevelMan.h"
#include "flow/ReviewMan.h"
#include "player/CorvaleSkinComponent.h"
#include "player/PlayerMan.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "shell/AdsManager.h"
#include "shell/AudioPlayer.h"

namespace {
constexpr const char* kGameScene = "GameScene";

// Runs `then` once the interstitial at Pass has closed, or at once when none is shown.
void AfterPassInterstitial(rt::Node* owner, std::function<void()> then) {
  // The interstitial can close after the owner has been destroyed; the reference then reads as
  // empty and the follow-up is dropped.
  rt::NodeRef ref = owner->Ref();
  auto guarded = [ref, then] {
    if (ref) then();
  };
  if (!AdsManager::Instance()->ShowInterstitial(AdsPlace::Pass, guarded)) then();
}
}  // namespace

void WormGameScene::LoadScene(const std::string& name) {
  if (rt::Engine::Get().HasScene(name))
    rt::Engine::Get().LoadScene(name);
  else
    rt::LogInfo("WormGameScene: the scene " + name + " is not part of this build");
}

void WormGameScene::PlaceMark(rt::Node* mark, ElementView* sheep) {
  if (!mark) return;
  mark->SetActive(true);
  // Without a sheep the mark still shows, at the place it already had.
  if (!sheep) return;
  rt::Node* picture = sheep->GetSpriteObject();
  // The sprite's position is preferred over the node's; the mark sits one unit below it, at depth
  // 0.
  rt::Vec3 at = (picture ? picture : sheep->node())->WorldPosition();
  mark->SetWorldPosition({at.x, at.y - 1, 0});
}

void WormGameScene::OnWin() {
  // A second report of the win is ignored, so the level is booked and rewarded once.
  if (gameStep == GameStep::Win) return;
  gameStep = GameStep::Win;
  auto& sheeps = GetElementList(WormType::Sheep);
  PlaceMark(ndWin, sheeps.empty() ? nullptr : sheeps.front());
  PlaySound("right");
  AudioPlayer::Instance()->VibrateLong();

  GameMan* gm = GameMan::Instance();
  LevelMan* lm = LevelMan::Instance();
  bool hasReward = false;
  // The order decides the booking: a designer try first, then a challenge with its server record,
  // then the player's current level, and the rest as replays. With the player on level 12, winning
  // 12 gives a reward and winning 7 again does not.
  if (gm->tryLevel) {
    // The stakes that won a designer try become the level's solution.
    gm->levelConfig.points = hintList;
    hasReward = true;
  } else if (lm->playingChallenge && serverConfig) {
    gm->GameWinWithChallenge(*serverConfig);
  } else if (config.id == PlayerMan::Instance()->GetLevel()) {
    gm->GameWin();
    hasReward = true;
  } else {
    gm->GameWinWithReplay();
  }
  ReportResult(true, hasReward);
  // A try from the level-creation screen gets no interstitial or win dialog from here; a designer
  // try does.
  if (!lm->IsTryLevel()) DelayShowAds(hasReward);
}

void WormGameScene::OnFail() {
  // A fail counts only while the run is going on, so several failing sheep end the play once and a
  // win already booked stands.
  if (gameStep != GameStep::Start) return;
  PlaySound("wrong");
  gameStep = GameStep::End;
  auto& sheeps = GetElementList(WormType::Sheep);
  ElementView* at = nullptr;
  // Marks the first sheep that has stopped. If none has, the first in the list takes the mark.
  for (ElementView* s : sheeps)
    if (s->stopMoving) {
      at = s;
      break;
    }
  if (!at && !sheeps.empty()) at = sheeps.front();
  PlaceMark(ndLose, at);
  // Review mode reports the loss and reloads at once, with no vibration, game over or dialog. The
  // report goes first so that listeners hear of it before the scene is replaced.
  if (ReviewMan::Instance()->isReview) {
    ReportResult(false, false);
    LoadScene(kGameScene);
    return;
  }
  AudioPlayer::Instance()->VibrateLong();
  // An editor try skips the game over and the fail dialogs but is still reported below.
  if (!LevelMan::Instance()->IsTryLevel()) {
    GameMan::Instance()->GameOver();
    DelayShowFailAds();
  }
  ReportResult(false, false);
}

void WormGameScene::ReportResult(bool won, bool hasReward) {
  rt::LogInfo(std::string("WormGameScene: level ") + std::to_string(config.id) + (won ? " won" : " lost"));
  if (onResult) onResult(won, hasReward);
}

void WormGameScene::DelayShowAds(bool hasReward) {
  // The win runs in a chain: a delay, the interstitial, a second delay, then the dialog. Each
  // delay is given the scene's node as owner because its callback uses this.
  rt::Delay(
      kWinAdsDelay, [this, hasReward] { AfterPassInterstitial(node(), [this, hasReward] { DelayShowWin(hasReward); }); },
      node());
}

void WormGameScene::DelayShowWin(bool hasReward) {
  rt::Delay(kWinDialogDelay, [this, hasReward] { ShowWinDialog(hasReward); }, node());
}

void WormGameScene::ShowWinDialog(bool hasReward) {
  PlaySound("level_win");
  // The callback captures nothing, so it does not depend on this scene when the dialog calls it.
  CorvaleSuccessComponent::CreateAndPop(config.id, hasReward, [] { GameMan::Instance()->EnterNextLevel(); });
}

void WormGameScene::DelayShowFailAds() {
  // Follows the same chain as a win, with its own two delays.
  rt::Delay(kFailAdsDelay, [this] { AfterPassInterstitial(node(), [this] { DelayShowFail(); }); }, node());
}

void WormGameScene::DelayShowFail() {
  rt::Delay(
      kFailDialogDelay,
      [this] { CorvaleFailComponent::CreateAndPop(config.id, [] { rt::Engine::Get().LoadScene(kGameScene); }); },
      node());
}

// ---- Buttons ------------------------------------------------------------------------------------

void WormGameScene::RetryClicked() {
  PlaySound("button");
  AudioPlayer::Instance()->StopEffectByKey("bees", true);
  GameMan::Instance()->OnRefresh();
  LoadScene(kGameScene);
  // Passes no callback, as nothing follows the ad; the reload has already been requested.
  if (!IsTryLevel()) AdsManager::Instance()->ShowInterstitial(AdsPlace::Pass, nullptr);
}

void WormGameScene::OnHomeClicked() {
  PlaySound("button");
  LoadScene(LevelMan::Instance()->playingChallenge ? "EditorLevelScene" : "StartScene");
}

void WormGameScene::SkinClicked() {
  PlaySound("button");
  CorvaleSkinComponent::CreateAndPop(ItemType::SKIN);
}

void WormGameScene::BackClicked() {
  PlaySound("button");
  // A challenge goes back to the level-creation screen, other play to the designer's editor.
  LoadScene(LevelMan::Instance()->playingChallenge ? "WormEditorScene" : "EditorScene");
}

void WormGameScene::OnNextClicked() {
  LevelConfig* next = ConfigMan::Instance()->GetLevelConfig(config.id + 1, "a");
  if (!next) return;
  // GameMan is given the next level before the load, so the fresh scene finds it there.
  GameMan::Instance()->TryLevel(*next);
  LoadScene(kGameScene);
}

void WormGameScene::OnSaveClicked() { GameMan::Instance()->SaveLevelConfig(config); }
