#pragma once
#include <functional>
#include <optional>

#include "config/GamePrefix.h"
#include "flow/LevelType.h"
#include "flow/ServerLevelConfig.h"
#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {
class Node;
class UIText;
}  // namespace rt

// One button of the challenge lists: a player's level with its author, counts and miniature. In
// the player's own list it shows the review state and the remove (and, once rejected, edit)
// buttons; in the public lists, whether the player has won it.
class CorvaleEditorLevelItemComponent : public rt::Component {
 public:
  static constexpr const char* kTemplatePath = CORVALE_GAME_PREFIX "Prefabs/LevelEditorItem";
  static constexpr float kWidth = 330;
  static constexpr float kHeight = 450;
  static constexpr float kPreviewHeight = 300;
  static constexpr rt::Vec2 kBoardRoom{300, 216};

  rt::UIText* lblLevelId = nullptr;
  rt::UIText* lblName = nullptr;
  rt::UIText* lblLike = nullptr;
  rt::UIText* lblChallengeCount = nullptr;
  rt::UIText* lblWinCount = nullptr;
  rt::Node* ndRemove = nullptr;
  rt::Node* ndPlayed = nullptr;
  rt::Node* ndInReview = nullptr;
  rt::Node* ndRejected = nullptr;
  rt::Node* ndApproved = nullptr;
  rt::Node* ndEdit = nullptr;
  rt::Node* ndLevel = nullptr;
  rt::Node* ndNameRow = nullptr;
  std::optional<ServerLevelConfig> levelConfig;
  int itemIdx = -1;
  LevelType levelType = LevelType::Recommend;
  // Runs once the server has removed the level and the player has closed the notice.
  std::function<void()> onRemoved;

  static void RegisterTemplate();
  static CorvaleEditorLevelItemComponent* Create(rt::Node* parent);

  // Shows the level at idx of the list of levelType; null hides the button.
  void Init(const ServerLevelConfig* config, int idx, LevelType type);

  void LevelClicked();
  void EditClicked();
  void RemoveClicked();

  static constexpr const char* kRemoveQuestion = "Are you sure you want to remove the level?";
  static constexpr const char* kDeleteSuccess = "Delete Success!";
};
