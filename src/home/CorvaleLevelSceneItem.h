#pragma once
#include <optional>

#include "config/GamePrefix.h"
#include "config/LevelConfig.h"
#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {
class Node;
class UIText;
}  // namespace rt

// One level button of the level lists: locked, or open with a miniature of its board and a mark
// when the player skipped it.
class CorvaleLevelItemComponent : public rt::Component {
 public:
  // The level button's view template.
  static constexpr const char* kTemplatePath = CORVALE_GAME_PREFIX "Prefabs/LevelItem";
  static constexpr float kWidth = 330;
  static constexpr float kHeight = 270;
  // Height the board miniature is built at, and the room it is drawn into under the label strip.
  static constexpr float kPreviewHeight = 250;
  static constexpr rt::Vec2 kBoardRoom{310, 204};

  std::optional<LevelConfig> levelConfig;
  rt::Node* ndLock = nullptr;
  rt::Node* ndUnLock = nullptr;
  rt::Node* ndLevel = nullptr;
  rt::UIText* lblLevel = nullptr;
  rt::UIText* lblLevel2 = nullptr;
  rt::Node* ndSkippedLevel = nullptr;

  static void RegisterTemplate();
  // A level button under parent, from the template.
  static CorvaleLevelItemComponent* Create(rt::Node* parent);

  // Shows the level (null hides the button); idx is its place in the list.
  void Init(const LevelConfig* config, int idx);
  void Refresh();
  bool IsLocked() const;
  void LevelClicked();

  int index() const { return index_; }

  // The miniature of a level's used cells, floor tiles under its elements, built into `holder`
  // (emptied first) and scaled to fit `room`.
  static void BuildPreview(rt::Node* holder, const LevelConfig& config, rt::Vec2 room);

 private:
  void BuildPreview();

  int index_ = -1;
};
