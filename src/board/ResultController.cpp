/*
 * Ends a play: OnWin or OnFail moves the scene's gameStep on, shows the mark, books the result and
 * reports it through the scene's onResult. After that come timed steps, each starting the next: a
 * wait, the interstitial if there is one, another wait and the dialog. Reviews skip these steps,
 * and editor tries go to a hook of their own.
 */
#include "board/ResultController.h"

#include "board/ElementView.h"
#include "board/WormGameScene.h"
#include "flow/CorvaleFailComponent.h"
#include "flow/CorvaleSuccessComponent.h"
#include "flow/GameMan.h"
#include "flow/LevelMan.h"
#include "flow/ReviewMan.h"
#include "player/PlayerMan.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "services/AdsManager.h"
#include "services/AudioPlayer.h"

namespace {
constexpr const char* kGameScene = "GameScene";

// Runs `then` once the interstitial at Pass has closed, or at once when none is shown.
void AfterPassInterstitial(rt::Node* owner, std::function<void()> then) {
  // The scene can be gone by the time the ad closes, so the callback checks that the owner still
  // exists.
  rt::NodeRef ref = owner->Ref();
  auto guarded = [ref, then] {
    if (ref) then();
  };
  if (!AdsManager::Instance()->ShowInterstitial(AdsPlace::Pass, guarded)) then();
}
}  // namespace

void ResultController::PlaceMark(rt::Node* mark, ElementView* sheep) {
  if (!mark) return;
  mark->SetActive(true);
  markSheep = sheep;
  if (!sheep) return;
  // Follows the picture, which can stand away from the element's own node; a view without a
  // picture falls back to the node.
  rt::Node* picture = sheep->GetSpriteObject();
  rt::Vec3 at = (picture ? picture : sheep->node())->WorldPosition();
  mark->SetWorldPosition({at.x, at.y - 1, 0});
}

void ResultController::OnWin(ElementView* mark) {
  // A second win is dropped, so the level is not booked or rewarded twice.
  if (scene_.gameStep == GameStep::Win) return;
  scene_.gameStep = GameStep::Win;
  PlaceMark(ndWin, mark);
  scene_.PlaySound("right");
  AudioPlayer::Instance()->VibrateLong();

  // A moderator's win books nothing: the review overlay says what comes next.
  if (ReviewMan::Instance()->isReview) {
    ReportResult(true, false);
    return;
  }
  // The first match decides the booking: a designer try, a challenge, the level the player has
  // reached, else a replay. Only the designer try and the reached level carry a reward.
  GameMan* gm = GameMan::Instance();
  LevelMan* lm = LevelMan::Instance();
  bool hasReward = false;
  if (gm->tryLevel) {
    // The stakes that won a designer try become the level's solution.
    gm->levelConfig.points = scene_.stakes.hintList;
    hasReward = true;
  } else if (lm->playingChallenge && scene_.serverConfig) {
    gm->GameWinWithChallenge(*scene_.serverConfig);
  } else if (scene_.config.id == PlayerMan::Instance()->GetLevel()) {
    gm->GameWin();
    hasReward = true;
  } else {
    gm->GameWinWithReplay();
  }
  ReportResult(true, hasReward);
  if (lm->IsTryLevel()) {
    DelayShowEditorTry(true);
  } else {
    DelayShowAds(hasReward);
  }
}

void ResultController::OnFail(ElementView* mark) {
  // Only a running play can fail; a fail after a win, or a second fail, is ignored.
  if (scene_.gameStep != GameStep::Start) return;
  scene_.PlaySound("wrong");
  scene_.gameStep = GameStep::End;
  PlaceMark(ndLose, mark);
  if (ReviewMan::Instance()->isReview) {
    ReportResult(false, false);
    // A failed review starts over without booking or dialog.
    WormGameScene::LoadScene(kGameScene);
    return;
  }
  AudioPlayer::Instance()->VibrateLong();
  if (!LevelMan::Instance()->IsTryLevel()) {
    GameMan::Instance()->GameOver();
    DelayShowFailAds();
  } else {
    DelayShowEditorTry(false);
  }
  ReportResult(false, false);
}

void ResultController::ReportResult(bool won, bool hasReward) {
  rt::LogInfo(std::string("WormGameScene: level ") + std::to_string(scene_.config.id) + (won ? " won" : " lost"));
  if (scene_.onResult) scene_.onResult(won, hasReward);
}

void ResultController::DelayShowAds(bool hasReward) {
  // The waits are 0.4 seconds each, so without an ad the dialog comes 0.8 seconds after the win.
  rt::Delay(
      kWinAdsDelay,
      [this, hasReward] { AfterPassInterstitial(node(), [this, hasReward] { DelayShowWin(hasReward); }); }, node());
}

void ResultController::DelayShowWin(bool hasReward) {
  rt::Delay(
      kWinDialogDelay, [this, hasReward] { ShowWinDialog(hasReward); }, node());
}

void ResultController::ShowWinDialog(bool hasReward) {
  scene_.PlaySound("level_win");
  // The callback captures nothing, so it does not depend on this controller still existing when
  // the dialog is answered.
  CorvaleSuccessComponent::CreateAndPop(scene_.config.id, hasReward, [] { GameMan::Instance()->EnterNextLevel(); });
}

void ResultController::DelayShowFailAds() {
  rt::Delay(
      kFailAdsDelay, [this] { AfterPassInterstitial(node(), [this] { DelayShowFail(); }); }, node());
}

void ResultController::DelayShowFail() {
  rt::Delay(
      kFailDialogDelay,
      [this] { CorvaleFailComponent::CreateAndPop(scene_.config.id, [] { rt::Engine::Get().LoadScene(kGameScene); }); },
      node());
}

void ResultController::DelayShowEditorTry(bool won) {
  rt::Delay(
      WormGameScene::kEditorTryResultDelay,
      [this, won] {
        // The hook is looked up when the wait is over, not when the play ends; without one nothing
        // happens.
        if (WormGameScene::onEditorTryResult) WormGameScene::onEditorTryResult(scene_, won);
      },
      node());
}

rt::Node* ResultController::node() const { return scene_.node(); }
