#pragma once
#include <memory>
#include <string>
#include <vector>

#include "config/LevelConfig.h"

#include "editor/LiveCheck.h"
#include "runtime/Component.h"
#include "runtime/Scheduler.h"

namespace rt {
class Node;
class UIButton;
class UIText;
}  // namespace rt

class EditorBoard;
class EditorPickBrick;
class WormGameScene;

// The players' level-creation screen: paint a board with the game's elements, see at once
// whether it can be won and with how few stakes, try it, upload it once a try is won, or pass
// it on as a share code. Editing an upload (LevelMan.editServerConfig) starts from that level.
class WormEditorScene : public rt::Component {
 public:
  static constexpr const char* kSceneName = "WormEditorScene";
  // Game time after the last change before the check starts, so a stroke is checked once.
  static constexpr double kCheckDelay = 0.25;

  EditorBoard* board = nullptr;
  EditorPickBrick* palette = nullptr;
  rt::UIText* lblCheck = nullptr;
  rt::UIButton* btnUndo = nullptr;
  rt::UIButton* btnRedo = nullptr;
  rt::UIButton* btnClear = nullptr;
  rt::UIButton* btnUpload = nullptr;
  LiveCheck::Answer answer;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void OnBackClicked();
  void OnUndoClicked();
  void OnRedoClicked();
  void OnClearClicked();
  void OnTryClicked();
  void UploadClicked();
  void ShareClicked();

  static void Register();

 private:
  void BoardChanged();
  void ShowAnswer(const LiveCheck::Answer& a);
  void Refresh();

  std::unique_ptr<LiveCheck> check_;
  rt::TimerId checkTimer_ = 0;
  bool uploading_ = false;
};

// What follows a try of this screen's level in the game scene: the try dialogs.
namespace EditorTry {
void OnResult(WormGameScene& scene, bool won);
// Whether a won try may be uploaded; otherwise why not.
bool CanUpload(const LevelConfig& level, const std::vector<BrickPos>& stakes, std::string* tips);
}  // namespace EditorTry
