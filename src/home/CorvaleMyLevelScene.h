#pragma once
#include <vector>

#include "flow/ServerLevelConfig.h"
#include "runtime/Component.h"

namespace rt {
class Node;
class UIRecycleList;
}  // namespace rt

// The player's own uploads with their review state; each can be removed, a rejected one edited.
class CorvaleMyLevelScene : public rt::Component {
 public:
  static constexpr const char* kSceneName = "MyLevelScene";
  static constexpr int kColumns = 2;
  // The open screen, or none.
  static inline CorvaleMyLevelScene* Instance = nullptr;

  rt::UIRecycleList* listView = nullptr;
  rt::Node* ndNoLevel = nullptr;
  rt::Node* ndLoading = nullptr;
  // The create button shown beside a non-empty list.
  rt::Node* ndSideCreate = nullptr;
  rt::Node* ndLeftTopUI = nullptr;
  std::vector<ServerLevelConfig> levelConfigs;
  bool inited = false;

  void Start() override;
  void OnDestroy() override;

  // Fetches the list again and shows it.
  void ForceRefreshLevels();
  void BackClicked();
  void CreateLevelClicked();

  static void RegisterScene();

 private:
  void ShowLevels(const std::vector<ServerLevelConfig>& list);
};
