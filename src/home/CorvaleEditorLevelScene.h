#pragma once
#include <vector>

#include "flow/LevelType.h"
#include "flow/ServerLevelConfig.h"
#include "runtime/Component.h"

namespace rt {
class Node;
class UIRecycleList;
class UIText;
class UIToggle;
}  // namespace rt

// One tab of the challenge lobby: the list it shows.
class LevelTypeComponent : public rt::Component {
 public:
  LevelType type = LevelType::Recommend;
  rt::UIText* lblText = nullptr;
  rt::UIToggle* toggle = nullptr;
};

// The challenge lobby: a tab per public list, the levels of the chosen one in a grid, and the
// ways to create a level and to the player's own levels. A list shows from the cache at once
// where it can; a fresh one is fetched when the player picks a tab or refreshes.
class CorvaleEditorLevelScene : public rt::Component {
 public:
  static constexpr const char* kSceneName = "EditorLevelScene";
  static constexpr int kColumns = 2;

  rt::UIRecycleList* listView = nullptr;
  rt::Node* ndLoading = nullptr;
  rt::Node* ndNoNetwork = nullptr;
  rt::Node* ndNoLevels = nullptr;
  rt::Node* ndLeftTopUI = nullptr;
  rt::Node* ndRightTopUI = nullptr;
  std::vector<LevelTypeComponent*> toggles;
  std::vector<ServerLevelConfig> levelConfigs;
  bool inited = false;
  LevelType currentLevelType = LevelType::Recommend;
  // Tab changes come from the player (not from the screen's start).
  bool fforceRefresh = false;
  // The screen is still open; replies that come later are ignored.
  bool stayed = false;

  void Start() override;
  void Update(float deltaSeconds) override;
  void OnDestroy() override;

  void OnToggleValueChanged(LevelTypeComponent* tab);
  void LoadDataAndRefreshList(LevelType type, bool forceRefresh, bool showCacheData);
  void RefreshGridView(LevelType type, const std::vector<ServerLevelConfig>& list);

  void CreateLevelClicked();
  void MyLevelClicked();
  void RefreshClicked();
  void BackClicked();
  // A tap on a tab: it comes on, the one that was on goes off.
  void TabClicked(LevelTypeComponent* tab);

  static void RegisterScene();

 private:
  bool ListShown() const;
  // A fetch of the current list that another screen started is still out: its answer, when it
  // comes, is read from the cache.
  bool waitingForOthers_ = false;
  // The list the grid shows.
  LevelType shownType_ = LevelType::MyLevel;
};
