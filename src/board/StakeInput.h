#pragma once
#include <string>
#include <vector>

#include "board/UndoConfig.h"
#include "config/ConfigTypes.h"
#include "config/ElementDetailConfig.h"
#include "config/LevelConfig.h"
#include "runtime/Math.h"

namespace rt {
class Node;
class UIButton;
class UIText;
}  // namespace rt

class BoardView;
class WormGameScene;

// Drawing stakes while the game step is Draw: a touch becomes a cell and, where the rules' stake
// check allows, a stake on the board's views and its rules board; undo (free a few times, then
// after a video) and the level's solution as ghost stakes.
class StakeInput {
 public:
  static constexpr int kFreeUndos = 5;

  explicit StakeInput(WormGameScene& scene);
  StakeInput(const StakeInput&) = delete;
  StakeInput& operator=(const StakeInput&) = delete;

  int woodCount = 0;
  std::vector<BrickPos> hintList;
  std::vector<UndoConfig> undoList;
  int undoCount = 0;
  bool started = false;
  bool hasTouch = false;
  float elpasedTime = 0;
  float lastShowStakeTime = 0;

  // ---- Views (wired by the scene builder) -----------------------------------------------------
  rt::Node* ndHintView = nullptr;
  rt::Node* ndHintButton = nullptr;
  rt::UIButton* btnUndo = nullptr;
  rt::Node* ndUndoCount = nullptr;
  rt::UIText* lblUndoCount = nullptr;
  rt::Node* sprUndoWatchAds = nullptr;
  rt::UIText* lblWoodNormalCount = nullptr;
  rt::UIText* lblWoodEditorCount = nullptr;
  std::string ghostTemplate;

  // Each frame of the scene.
  void Update(float deltaSeconds);
  void StartTouch();
  bool OnTouchBegan(rt::Vec2 pos);
  void OnTouchEnd(rt::Vec2 pos);
  void TryAddBrick(rt::Vec2 pos);
  void AddBrick(const BrickPos& pos, bool undo, const BrickConfig& undoBrickConfig = {});
  void RemoveBrick(const BrickPos& pos, bool undo);
  void OnDrawWoodStart();
  void ShowNoStakesTips();
  void RefreshWoodCount();
  bool IsInHintList(const BrickPos& pos) const;
  void RemoveFromHintList(const BrickPos& pos);
  bool CanUndo() const { return !undoList.empty(); }
  void OnUndoClicked();
  void DoUndo();
  void RefreshUndo();
  void OnHintClicked();
  void ShowHint();
  void CreateHint(const BrickConfig& brick, ElementDetailConfig* detail);
  void RemoveHints();

 private:
  WormGameScene& scene_;
  BoardView& board_;
};
