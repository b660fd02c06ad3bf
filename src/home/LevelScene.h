#pragma once
#include <vector>

#include "config/LevelConfig.h"
#include "home/LevelList.h"
#include "runtime/Component.h"

namespace rt {
class Node;
class UIRecycleList;
}  // namespace rt

// The level list as one scrolling grid of level buttons, made as they scroll into view.
class LevelScene : public rt::Component {
 public:
  static constexpr const char* kSceneName = level_list::kSceneName;
  // Storage key (integer): 1 shows the levels in pages of eight (CorvaleLevelScene) instead.
  static constexpr const char* kPagedListKey = "level_list_paged";
  static constexpr int kColumns = 2;

  rt::Node* ndLeftTop = nullptr;
  rt::UIRecycleList* listView = nullptr;
  std::vector<LevelConfig> levelConfigs;

  void Start() override;
  void OnDestroy() override;

  void OnSetting();
  void OnBackClicked();

  // Item at the start of the view when the list opens: the progress level's button four rows
  // of buttons up, or the first one.
  static int FirstShownIndex(int progressLevel);
  // Scrolls so that this item's row is at the top of the view, as far as the end allows.
  void ScrollToStart(int index);

  // "LevelScene", as a scrolling grid or as pages by kPagedListKey.
  static void RegisterScene();
};
