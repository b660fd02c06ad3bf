#pragma once
#include <string>
#include <vector>

#include "config/LevelConfig.h"
#include "runtime/Component.h"
#include "runtime/EventSystem.h"

namespace rt {
class Node;
class UIButton;
class UIText;
}  // namespace rt
class CorvaleLevelItemComponent;

// The level list in pages of eight buttons, four rows of two; arrows or a swipe turn the page.
class CorvaleLevelScene : public rt::Component, public rt::UIDragHandler, public rt::UIWheelHandler {
 public:
  static constexpr int32_t ROW_COUNT = 4;
  static constexpr int32_t COL_COUNT = 2;
  static constexpr int32_t PageSkinCount = 8;
  // A swipe this long (canvas units) turns the page.
  static constexpr float kSwipeDistance = 90;

  rt::Node* ndLeftTop = nullptr;
  rt::Node* levelPage = nullptr;
  rt::UIButton* leftButton = nullptr;
  rt::UIButton* rightButton = nullptr;
  rt::UIText* lblPage = nullptr;
  int32_t currentPageIndex = 0;
  float levelPageWidth = 720;
  std::vector<LevelConfig> levelConfigs;
  int32_t pageCount = 0;
  std::vector<CorvaleLevelItemComponent*> levelItems;

  void Start() override;
  void OnDestroy() override;

  void ReloadPage(int page);
  void LeftClicked();
  void RightClicked();
  void BackClicked();

  // The page that opens for a progress level: ⌈level / 8⌉ − 1, within the pages there are.
  static int OpeningPage(int progressLevel, int pageCount);
  static int PageCountFor(int levelCount);

  void OnBeginDrag(rt::Vec2 screen) override;
  void OnEndDrag(rt::Vec2 screen) override;
  // The wheel turns the page as the arrows do: down to the next, up to the one before.
  bool OnWheel(rt::Vec2 screen, rt::Vec2 notches) override;

  // Builds the scene's view (the level list's paged form).
  static void BuildScene();

 private:
  rt::Vec2 dragStart_;
  float wheelNotches_ = 0;
};
