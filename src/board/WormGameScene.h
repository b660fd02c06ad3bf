#pragma once
#include <functional>
#include <optional>
#include <string>

#include "board/BoardView.h"
#include "board/GameStep.h"
#include "board/GuideController.h"
#include "board/ResultController.h"
#include "board/RunPresenter.h"
#include "board/StakeInput.h"
#include "config/ConfigTypes.h"
#include "config/LevelConfig.h"
#include "flow/ServerLevelConfig.h"
#include "runtime/Component.h"
#include "runtime/InputScript.h"
#include "runtime/Math.h"

namespace rt {
class Node;
class UIButton;
class UIText;
}  // namespace rt

// The game scene controller: which level is played and in which kind of play, the panels around
// the board, and the buttons that leave or reload the scene. It owns the board view, the stake
// input, the run, the guide and the result, which reach it and each other through it.
class WormGameScene : public rt::Component, public rt::TouchableBoard {
 public:
  // The live controller while a game scene is loaded (the item bar asks it), else none.
  static inline WormGameScene* Instance = nullptr;

  GameStep gameStep = GameStep::None;
  LevelConfig config;
  // The server record of a challenge or review play.
  std::optional<ServerLevelConfig> serverConfig;

  // Called once a run has ended in a win or a fail, right after it is booked (level checks and
  // tools listen here).
  std::function<void(bool won, bool hasReward)> onResult;
  // What follows a play of the level-creation screen's try (its own dialogs), set by that screen's
  // module; the scene shows no result dialog of its own then.
  static inline std::function<void(WormGameScene& scene, bool won)> onEditorTryResult;
  // Wait from the end of an editor try to onEditorTryResult, in seconds.
  static constexpr double kEditorTryResultDelay = 1.0;

  BoardView board{config};
  StakeInput stakes{*this};
  RunPresenter run{*this};
  GuideController guide{*this};
  ResultController result{*this};

  void Awake() override;
  void Start() override;
  void Update(float deltaSeconds) override;
  void OnDestroy() override;

  void Init();
  void InitViews();
  // A designer try (GameMan) or an editor try (LevelMan).
  bool IsTryLevel() const;
  bool HasTopUI() const;
  bool IsItemInUse(ItemType type) const;
  // Screen point of a cell's centre through the board camera.
  rt::Vec2 CellToScreen(int col, int row) const { return board.CellToScreen(col, row); }
  // The board for input scripts.
  bool BoardReady() const override { return started_; }
  std::optional<rt::InputScript::Board> BoardOnScreen() const override;

  void RetryClicked();
  void OnHomeClicked();
  void SkinClicked();
  void BackClicked();
  void OnNextClicked();
  void OnSaveClicked();

  void PlaySound(const std::string& key, float volume = 1);
  // Loads a scene of this build; one that is not part of it is only logged.
  static void LoadScene(const std::string& name);

  // ---- Views (wired by the scene builder) -----------------------------------------------------
  rt::Node* fps = nullptr;
  rt::Node* ndLeftTop = nullptr;
  rt::Node* ndNormal = nullptr;
  rt::Node* ndEditor = nullptr;
  // The moderator's buttons, shown in review mode.
  rt::Node* ndReview = nullptr;
  rt::UIText* lblLevel = nullptr;
  rt::UIText* lblLevel2 = nullptr;
  // The bottom panel with Undo and Run, hidden while a stroke is drawn and once Run is pressed.
  rt::Node* ndBottom = nullptr;
  rt::UIButton* btnRun = nullptr;

 private:
  void MaybeShowRate();

  bool started_ = false;
  int shownWidth_ = 0, shownHeight_ = 0;  // the screen the layout was made for
};
