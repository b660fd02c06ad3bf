#pragma once
#include <vector>

#include "board/GameStep.h"
#include "config/LevelConfig.h"
#include "runtime/Component.h"

namespace rt {
class UIInputField;
class UIText;
}  // namespace rt

class EditorBoard;
class EditorSize;

// The design tool's board: paint a level, set its stake allowance, try it in the game scene
// (which gives it a hint when won), and save the group's whole level table.
class EditorScene : public rt::Component {
 public:
  static constexpr const char* kSceneName = "EditorScene";
  // Delay before the board reloads the level kept in GameMan.
  static constexpr double kInitDelay = 0.1;

  EditorBoard* board = nullptr;
  EditorSize* size = nullptr;
  std::vector<BrickPos> points;
  int currentLevelId = 0;
  GameStep gameStep = GameStep::Editor;
  rt::UIInputField* levelField = nullptr;
  rt::UIInputField* woodField = nullptr;
  rt::UIText* lblHint = nullptr;

  void Start() override;

  void OnSaveClicked();
  void OnTryClicked();
  void OnUndoClicked();
  void OnClearClicked();
  void OnLoadClicked();
  void OnNextClicked();

  LevelConfig CreateLevelConfig() const;
  void InitLevelConfig(const LevelConfig& level);
  void ClearBricks();
  int GetWoodCount() const;

  static void Register();

 private:
  void LoadLevelConfig(bool next);
  void ShowHint();
};

// The design tool's home: the level number and the level group to work on.
class EditorHomeScene : public rt::Component {
 public:
  static constexpr const char* kSceneName = "EditorHomeScene";

  rt::UIInputField* levelField = nullptr;
  rt::UIInputField* groupField = nullptr;

  void Start() override;
  void OnEditor();
};
