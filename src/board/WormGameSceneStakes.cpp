// Drawing stakes, undo and hints.
#include <algorithm>

#include "board/ElementParts.h"
#include "board/ElementView.h"
#include "board/WormGameScene.h"
#include "config/ConfigMan.h"
#include "flow/GameMan.h"
#include "flow/LevelMan.h"
#include "player/PlayerMan.h"
#include "player/StoreMan.h"
#include "runtime/Engine.h"
#include "runtime/EventSystem.h"
#include "runtime/Input.h"
#include "runtime/Resources.h"
#include "runtime/UIButton.h"
#include "runtime/UIGraphic.h"
#include "shell/TipsComponent.h"

// ---- Touches ------------------------------------------------------------------------------------

void WormGameScene::Update(float deltaSeconds) {
  // The clock that spaces out the "No Stakes!" tip stands still outside the Draw step and while
  // another UI is on top, and touches are not read then.
  if (gameStep != GameStep::Draw || HasTopUI()) return;
  elpasedTime += deltaSeconds;
  StartTouch();
}

// Follows touch 0 only. hasTouch remembers whether that touch began on the board, so a drag that
// started on a button places nothing when it slides over the cells.
void WormGameScene::StartTouch() {
  const rt::Input& input = rt::Engine::Get().input();
  if (input.touchCount() == 0) return;
  const rt::Touch& touch = input.GetTouch(0);
  switch (touch.phase) {
    case rt::TouchPhase::Began: hasTouch = OnTouchBegan(touch.position); break;
    case rt::TouchPhase::Moved:
      // A drag can place several stakes, but each event tries just the cell under its current
      // position; cells skipped between two events stay empty.
      if (hasTouch && gameStep == GameStep::Draw) TryAddBrick(touch.position);
      break;
    case rt::TouchPhase::Ended:
    case rt::TouchPhase::Cancelled:
      if (hasTouch) {
        OnTouchEnd(touch.position);
        hasTouch = false;
      }
      break;
    case rt::TouchPhase::Stationary: break;
  }
}

bool WormGameScene::OnTouchBegan(rt::Vec2 pos) {
  const rt::Input& input = rt::Engine::Get().input();
  int finger = input.touchSupported() && input.touchCount() > 0 ? input.GetTouch(0).fingerId : -1;
  if (rt::EventSystem::IsPointerOverUI(finger) || gameStep != GameStep::Draw) return false;
  // Hidden for the length of the touch; OnTouchEnd shows it again.
  if (ndBottom) ndBottom->SetActive(false);
  TryAddBrick(pos);
  return true;
}

void WormGameScene::OnTouchEnd(rt::Vec2 pos) {
  if (gameStep != GameStep::Draw) return;
  TryAddBrick(pos);
  if (ndBottom) ndBottom->SetActive(true);
  // Neither AddBrick nor RemoveBrick updates the undo button, so it is refreshed once here, after
  // the last stake of the drag.
  RefreshUndo();
  ShowGuideHand();
}

// ---- Placing and removing -----------------------------------------------------------------------

void WormGameScene::TryAddBrick(rt::Vec2 pos) {
  BrickPos cell = GetClosestBrickPos(pos);
  // The cell first: lifting the finger on the stake just placed is no attempt to place another.
  if (!IsInRange(cell) || elementMap[cell.x][cell.y]) return;
  // Try levels have no limit, so woodCount may fall below zero there; their label counts the
  // placed stakes instead.
  if (!IsTryLevel() && woodCount <= 0) {
    ShowNoStakesTips();
    return;
  }
  // Comes after the checks so that a touch which places nothing leaves the hints on screen.
  OnDrawWoodStart();
  AddBrick(cell, false);
}

// Places a new stake, or with undo set puts back a removed one from its recorded config. Only a
// new stake is recorded in undoList, because DoUndo takes its own entry off.
void WormGameScene::AddBrick(const BrickPos& pos, bool undo, const BrickConfig& undoBrickConfig) {
  ElementDetailConfig* detail = nullptr;
  BrickConfig brick;
  if (!undo) {
    detail = woodDetailConfig;
    // Leaves before anything changes, so hintList, woodCount and undoList stay in step.
    if (!detail) return;
    brick = BrickConfig{pos.x, pos.y, detail->id, 0};
  } else {
    detail = ConfigMan::Instance()->GetElementDetailConfig(undoBrickConfig.id);
    if (!detail) return;
    brick = undoBrickConfig;
  }
  // Must precede RefreshWoodCount, which shows the size of this list in a try level.
  hintList.push_back(pos);
  --woodCount;
  RefreshWoodCount();
  ElementView* view = CreateElement(brick, detail);
  AddElement(detail, view);
  if (auto* wood = view->node()->GetComponent<Wood>()) wood->ShowPlaceAnim();
  if (!undo) undoList.push_back(UndoConfig{true, pos, brick});
}

// Takes away a stake only if it is Wood and listed in hintList; any other element, or an empty or
// outside cell, is left alone without a message.
void WormGameScene::RemoveBrick(const BrickPos& pos, bool undo) {
  if (!IsInRange(pos.x, pos.y)) return;
  ElementView* view = elementMap[pos.x][pos.y];
  if (!view || view->type() != WormType::Wood || !IsInHintList(pos)) return;
  // Copied while the view still exists, since the undo entry is written after its node is
  // destroyed.
  BrickConfig brick = view->brickConfig;
  RemoveElement(view->detailConfig, view);
  rt::Engine::Get().Destroy(view->node());
  // Frees the cell for TryAddBrick and keeps no pointer to the destroyed view.
  elementMap[pos.x][pos.y] = nullptr;
  RemoveFromHintList(pos);
  if (!undo) undoList.push_back(UndoConfig{false, pos, brick});
  ++woodCount;
  RefreshWoodCount();
}

void WormGameScene::OnDrawWoodStart() {
  // Later stakes skip the cleanup as long as started stays set.
  if (started) return;
  started = true;
  RemoveHints();
  if (ndHintButton) ndHintButton->SetActive(false);
  if (ndGuide) ndGuide->SetActive(false);
  if (ndHandGuide) ndHandGuide->SetActive(false);
}

void WormGameScene::ShowNoStakesTips() {
  // At most one tip per second of play: after one at 5.0, a try at 5.6 is dropped and one at 6.0
  // shows again. Without this a drag would raise a tip for every move over a free cell.
  if (elpasedTime - lastShowStakeTime < 1) return;
  lastShowStakeTime = elpasedTime;
  PlaySound("stop", 0.3f);
  TipsComponent::CreateAndPop("No Stakes!");
}

void WormGameScene::RefreshWoodCount() {
  // A try level shows how many stakes are placed; a normal level shows how many are left.
  if (IsTryLevel()) {
    if (lblWoodEditorCount) lblWoodEditorCount->text = "Wood Count: X" + std::to_string(hintList.size());
  } else if (lblWoodNormalCount) {
    lblWoodNormalCount->text = "X" + std::to_string(woodCount);
  }
}

bool WormGameScene::IsInHintList(const BrickPos& pos) const {
  return std::find(hintList.begin(), hintList.end(), pos) != hintList.end();
}

void WormGameScene::RemoveFromHintList(const BrickPos& pos) {
  auto it = std::find(hintList.begin(), hintList.end(), pos);
  if (it != hintList.end()) hintList.erase(it);
}

// ---- Undo ---------------------------------------------------------------------------------------

void WormGameScene::RefreshUndo() {
  if (IsItemInUse(ItemType::STEP_BACK)) {
    if (sprUndoWatchAds) sprUndoWatchAds->SetActive(false);
    if (ndUndoCount) ndUndoCount->SetActive(false);
  } else {
    if (lblUndoCount) lblUndoCount->text = std::to_string(kFreeUndos - undoCount);
    // Once undoCount reaches kFreeUndos the count would read 0, so the video mark takes its place.
    bool needsVideo = undoCount == kFreeUndos;
    if (sprUndoWatchAds) sprUndoWatchAds->SetActive(needsVideo);
    if (ndUndoCount) ndUndoCount->SetActive(!needsVideo);
  }
  if (btnUndo) btnUndo->interactable = CanUndo();
}

void WormGameScene::OnUndoClicked() {
  PlaySound("button");
  if (!CanUndo()) return;
  // Item use is tested first, because undoCount keeps rising past kFreeUndos after the unlock.
  if (IsItemInUse(ItemType::STEP_BACK) || undoCount != kFreeUndos) {
    DoUndo();
    return;
  }
  // The video's answer may come after this scene's node is gone; the reference lets the callback
  // notice that before it touches any member.
  rt::NodeRef self = node()->Ref();
  StoreMan::Instance()->CheckAndShowRewardVideo("undo", [this, self](bool paid) {
    if (!paid || !self) return;
    // Set before DoUndo so that the RefreshUndo inside it already sees the item in use.
    PlayerMan::Instance()->SetItemUse(ItemType::STEP_BACK, LevelMan::Instance()->playingChallenge, config.id, true);
    DoUndo();
  });
}

void WormGameScene::DoUndo() {
  if (undoList.empty()) return;
  // For example, a stake placed at (2, 3) left an entry with add true: it is removed, woodCount
  // rises by one and the entry is popped. An entry with add false puts the stake back instead.
  UndoConfig last = undoList.back();
  if (last.add)
    RemoveBrick(last.pos, true);
  else
    AddBrick(last.pos, true, last.config);
  undoList.pop_back();
  ++undoCount;
  RefreshUndo();
}

// ---- Hints --------------------------------------------------------------------------------------

bool WormGameScene::IsItemInUse(ItemType type) const {
  // Use is kept per level and challenge state, so an unlock here does not carry over to another
  // level id.
  return PlayerMan::Instance()->IsItemUse(type, LevelMan::Instance()->playingChallenge, config.id);
}

void WormGameScene::OnHintClicked() {
  PlaySound("button");
  // Ghosts already on screen mean the hint is showing, so no second video is asked for.
  if (ndHintView && ndHintView->ChildCount() > 0) return;
  rt::NodeRef self = node()->Ref();
  StoreMan::Instance()->CheckAndShowRewardVideo("hint", [this, self](bool paid) {
    if (!paid || !self) return;
    PlayerMan::Instance()->SetItemUse(ItemType::HINT, LevelMan::Instance()->playingChallenge, config.id, true);
    ShowHint();
  });
}

void WormGameScene::ShowHint() {
  if (!config.points || !woodDetailConfig) return;
  // Unlocked: the button no longer asks for a video.
  if (rt::Node* video = ndHintButton ? ndHintButton->Find("video") : nullptr) video->SetActive(false);
  for (const BrickPos& p : *config.points) CreateHint(BrickConfig{p.x, p.y, woodDetailConfig->id, 0}, woodDetailConfig);
}

// Draws one ghost under ndHintView. It is not passed to AddElement, so a stake can still be placed
// on its cell.
void WormGameScene::CreateHint(const BrickConfig& brick, ElementDetailConfig* detail) {
  if (!ndHintView || ghostTemplate.empty()) return;
  rt::Node* n = rt::Resources::Instantiate(ghostTemplate, ndHintView);
  if (!n) return;
  n->localScale = {globalScale, globalScale, globalScale};
  n->localPosition = GetBrickPos(brick.x, brick.y) + GetBrickOffset(detail);
  ElementView* view = n->GetComponent<ElementView>();
  if (!view) view = n->AddComponent<ElementView>();
  view->Init(brick, detail);
  if (detail->type != WormType::River && detail->type != WormType::Bridge) UpdateSortingOrder(view, brick.y);
}

void WormGameScene::RemoveHints() {
  if (!ndHintView) return;
  // Backwards, so the indexes still to visit stay valid even if destroying a child shortens the
  // list.
  for (int i = ndHintView->ChildCount() - 1; i >= 0; --i) rt::Engine::Get().Destroy(ndHintView->ChildAt(i));
}
