/*
 * Turns the first touch of each frame into stakes on the board and keeps the records that undo and
 * the counters rely on. Update runs the touch through began, moved and ended, and each of these
 * tries the cell under the finger; only a cell that passes the rules check goes on to AddBrick.
 * AddBrick and RemoveBrick mirror each other: both change the views, the rules board, hintList and
 * woodCount, which have to stay in step. Undo replays the last record through the same pair.
 * Reward videos answer later, through callbacks that first check that the scene still lives.
 */
#include "board/StakeInput.h"

#include <algorithm>

#include "board/BoardView.h"
#include "board/ElementParts.h"
#include "board/ElementView.h"
#include "board/WormGameScene.h"
#include "config/ConfigMan.h"
#include "flow/GameMan.h"
#include "flow/LevelMan.h"
#include "player/PlayerMan.h"
#include "player/StoreMan.h"
#include "rules/Stakes.h"
#include "runtime/Engine.h"
#include "runtime/EventSystem.h"
#include "runtime/Input.h"
#include "runtime/Resources.h"
#include "runtime/UIButton.h"
#include "runtime/UIGraphic.h"
#include "services/TipsComponent.h"

// Both references point into the scene that owns this object. The scene declares its board before
// its stakes, so the board is already constructed when it is bound here.
StakeInput::StakeInput(WormGameScene& scene) : scene_(scene), board_(scene.board) {}

// ---- Touches ------------------------------------------------------------------------------------

void StakeInput::Update(float deltaSeconds) {
  // The clock stops as well while a dialog is up or another step runs, so the gap between two tips
  // counts drawing time only.
  if (scene_.gameStep != GameStep::Draw || scene_.HasTopUI()) return;
  elpasedTime += deltaSeconds;
  StartTouch();
}

void StakeInput::StartTouch() {
  const rt::Input& input = rt::Engine::Get().input();
  if (input.touchCount() == 0) return;
  const rt::Touch& touch = input.GetTouch(0);
  switch (touch.phase) {
    // The answer tells whether the touch belongs to the board. One that begins on a button leaves
    // hasTouch false, so sliding from there onto the grid places nothing.
    case rt::TouchPhase::Began: hasTouch = OnTouchBegan(touch.position); break;
    case rt::TouchPhase::Moved:
      if (hasTouch && scene_.gameStep == GameStep::Draw) TryAddBrick(touch.position);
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

bool StakeInput::OnTouchBegan(rt::Vec2 pos) {
  const rt::Input& input = rt::Engine::Get().input();
  int finger = input.touchSupported() && input.touchCount() > 0 ? input.GetTouch(0).fingerId : -1;
  if (rt::EventSystem::IsPointerOverUI(finger) || scene_.gameStep != GameStep::Draw) return false;
  if (scene_.ndBottom) scene_.ndBottom->SetActive(false);
  TryAddBrick(pos);
  return true;
}

void StakeInput::OnTouchEnd(rt::Vec2 pos) {
  // A stroke that outlives the Draw step places no last stake, and the bottom panel stays hidden.
  if (scene_.gameStep != GameStep::Draw) return;
  TryAddBrick(pos);
  if (scene_.ndBottom) scene_.ndBottom->SetActive(true);
  RefreshUndo();
  scene_.guide.ShowGuideHand();
}

// ---- Placing and removing -----------------------------------------------------------------------

void StakeInput::TryAddBrick(rt::Vec2 pos) {
  BrickPos cell = board_.GetClosestBrickPos(pos);
  // The cell first: lifting the finger on the stake just placed is no attempt to place another.
  switch (rules::CheckStake(board_.rulesBoard, cell, scene_.IsTryLevel() ? rules::kNoStakeLimit : woodCount)) {
    case rules::StakeCheck::OffLevel:
    case rules::StakeCheck::Occupied: return;
    case rules::StakeCheck::NoStakesLeft: ShowNoStakesTips(); return;
    case rules::StakeCheck::Ok: break;
  }
  // Comes after the check, so a refused touch leaves the ghosts and the guide on screen.
  OnDrawWoodStart();
  AddBrick(cell, false);
}

// A new stake gets its config from the board's Wood kind; an undone removal finds its kind by the
// id in the record. A missing kind returns before anything has changed, so views, counts and rules
// board still agree. The stock is not tested here, as TryAddBrick has done that for new stakes.
void StakeInput::AddBrick(const BrickPos& pos, bool undo, const BrickConfig& undoBrickConfig) {
  ElementDetailConfig* detail = nullptr;
  BrickConfig brick;
  if (!undo) {
    detail = board_.woodDetailConfig;
    if (!detail) return;
    brick = BrickConfig{pos.x, pos.y, detail->id, 0};
  } else {
    detail = ConfigMan::Instance()->GetElementDetailConfig(undoBrickConfig.id);
    if (!detail) return;
    brick = undoBrickConfig;
  }
  // One stake moves from the stock to the list: from 10 at the start, 3 placed leave woodCount at
  // 7 and hintList at 3 entries. The list grows before RefreshWoodCount because a try level shows
  // its size; there woodCount may drop below zero without being shown.
  hintList.push_back(pos);
  --woodCount;
  RefreshWoodCount();
  ElementView* view = board_.CreateElement(brick, detail);
  board_.AddElement(detail, view);
  rules::PlaceStake(board_.rulesBoard, pos, rules::kNoStakeLimit);
  if (auto* wood = view->node()->GetComponent<Wood>()) wood->ShowPlaceAnim();
  if (!undo) undoList.push_back(UndoConfig{true, pos, brick});
}

void StakeInput::RemoveBrick(const BrickPos& pos, bool undo) {
  if (!board_.IsInRange(pos.x, pos.y)) return;
  ElementView* view = board_.elementMap[pos.x][pos.y];
  // A Wood element that is not in hintList was not placed through AddBrick and stays where it is.
  if (!view || view->type() != WormType::Wood || !IsInHintList(pos)) return;
  // Copied now because the undo record is written after the view's node has been destroyed.
  BrickConfig brick = view->brickConfig;
  board_.RemoveElement(view->detailConfig, view);
  rt::Engine::Get().Destroy(view->node());
  board_.elementMap[pos.x][pos.y] = nullptr;
  board_.rulesBoard.RemovePlacedStake(pos);
  RemoveFromHintList(pos);
  if (!undo) undoList.push_back(UndoConfig{false, pos, brick});
  ++woodCount;
  RefreshWoodCount();
}

void StakeInput::OnDrawWoodStart() {
  if (started) return;
  started = true;
  RemoveHints();
  if (ndHintButton) ndHintButton->SetActive(false);
  scene_.guide.Hide();
}

void StakeInput::ShowNoStakesTips() {
  // A dragging finger asks again on each move over a free cell. A tip shown at 4.2 s silences the
  // following ones until 5.2 s.
  if (elpasedTime - lastShowStakeTime < 1) return;
  lastShowStakeTime = elpasedTime;
  scene_.PlaySound("stop", 0.3f);
  TipsComponent::CreateAndPop("No Stakes!");
}

void StakeInput::RefreshWoodCount() {
  if (scene_.IsTryLevel()) {
    // No limit: both counters tell the stakes placed.
    if (lblWoodEditorCount) lblWoodEditorCount->text = "Wood Count: X" + std::to_string(hintList.size());
    if (lblWoodNormalCount) lblWoodNormalCount->text = "X" + std::to_string(hintList.size());
  } else if (lblWoodNormalCount) {
    lblWoodNormalCount->text = "X" + std::to_string(woodCount);
  }
}

bool StakeInput::IsInHintList(const BrickPos& pos) const {
  return std::find(hintList.begin(), hintList.end(), pos) != hintList.end();
}

void StakeInput::RemoveFromHintList(const BrickPos& pos) {
  auto it = std::find(hintList.begin(), hintList.end(), pos);
  if (it != hintList.end()) hintList.erase(it);
}

// ---- Undo ---------------------------------------------------------------------------------------

void StakeInput::RefreshUndo() {
  if (scene_.IsItemInUse(ItemType::STEP_BACK)) {
    if (sprUndoWatchAds) sprUndoWatchAds->SetActive(false);
    if (ndUndoCount) ndUndoCount->SetActive(false);
  } else {
    // The label runs from 5 at undoCount 0 down to 1 at undoCount 4; at 5 the video mark takes its
    // place.
    if (lblUndoCount) lblUndoCount->text = std::to_string(kFreeUndos - undoCount);
    bool needsVideo = undoCount == kFreeUndos;
    if (sprUndoWatchAds) sprUndoWatchAds->SetActive(needsVideo);
    if (ndUndoCount) ndUndoCount->SetActive(!needsVideo);
  }
  if (btnUndo) btnUndo->interactable = CanUndo();
}

void StakeInput::OnUndoClicked() {
  scene_.PlaySound("button");
  if (!CanUndo()) return;
  // Only a count of exactly kFreeUndos asks for a video. After five free undos the sixth click
  // does so, and once the item is marked in use later clicks on this level pass straight through.
  if (scene_.IsItemInUse(ItemType::STEP_BACK) || undoCount != kFreeUndos) {
    DoUndo();
    return;
  }
  rt::NodeRef self = scene_.node()->Ref();
  StoreMan::Instance()->CheckAndShowRewardVideo("undo", [this, self](bool paid) {
    // The video may end after the scene has gone, so self is tested before anything reached
    // through this.
    if (!paid || !self) return;
    PlayerMan::Instance()->SetItemUse(ItemType::STEP_BACK, LevelMan::Instance()->playingChallenge, scene_.config.id,
                                      true);
    DoUndo();
  });
}

void StakeInput::DoUndo() {
  if (undoList.empty()) return;
  UndoConfig last = undoList.back();
  if (last.add)
    RemoveBrick(last.pos, true);
  else
    AddBrick(last.pos, true, last.config);
  // The replay ran with undo set and so recorded nothing; the last entry is still the one just
  // undone. A record pushed by the replay would be popped here in its place.
  undoList.pop_back();
  ++undoCount;
  RefreshUndo();
}

// ---- Hints --------------------------------------------------------------------------------------

void StakeInput::OnHintClicked() {
  scene_.PlaySound("button");
  // Ghosts already on screen mean there is nothing left to unlock.
  if (ndHintView && ndHintView->ChildCount() > 0) return;
  rt::NodeRef self = scene_.node()->Ref();
  StoreMan::Instance()->CheckAndShowRewardVideo("hint", [this, self](bool paid) {
    if (!paid || !self) return;
    // The mark lives in PlayerMan, not here, so InitViews can show the ghosts again when the level
    // is reloaded.
    PlayerMan::Instance()->SetItemUse(ItemType::HINT, LevelMan::Instance()->playingChallenge, scene_.config.id, true);
    ShowHint();
  });
}

void StakeInput::ShowHint() {
  if (!scene_.config.points || !board_.woodDetailConfig) return;
  // Unlocked: the button no longer asks for a video.
  if (rt::Node* video = ndHintButton ? ndHintButton->Find("video") : nullptr) video->SetActive(false);
  for (const BrickPos& p : *scene_.config.points)
    CreateHint(BrickConfig{p.x, p.y, board_.woodDetailConfig->id, 0}, board_.woodDetailConfig);
}

// A ghost is only a view: it is entered neither in elementMap nor on the rules board, so it does
// not occupy its cell for a real stake.
void StakeInput::CreateHint(const BrickConfig& brick, ElementDetailConfig* detail) {
  if (!ndHintView || ghostTemplate.empty()) return;
  rt::Node* n = rt::Resources::Instantiate(ghostTemplate, ndHintView);
  if (!n) return;
  n->localScale = {board_.globalScale, board_.globalScale, board_.globalScale};
  n->localPosition = board_.GetBrickPos(brick.x, brick.y) + board_.GetBrickOffset(detail);
  ElementView* view = n->GetComponent<ElementView>();
  if (!view) view = n->AddComponent<ElementView>();
  view->Init(brick, detail);
  if (detail->type != WormType::River && detail->type != WormType::Bridge) board_.UpdateSortingOrder(view, brick.y);
}

void StakeInput::RemoveHints() {
  if (!ndHintView) return;
  // Going from the last child down keeps the remaining indices valid even if Destroy detaches a
  // child at once.
  for (int i = ndHintView->ChildCount() - 1; i >= 0; --i) rt::Engine::Get().Destroy(ndHintView->ChildAt(i));
}
