#pragma once
#include <optional>
#include <vector>

#include "config/GamePrefix.h"
#include "flow/ServerLevelConfig.h"
#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {
class Node;
class UIRecycleList;
class UIText;
}  // namespace rt

// One level waiting for review: its author, id and miniature; a tap plays it in review mode.
class ReviewItemComponent : public rt::Component {
 public:
  static constexpr const char* kTemplatePath = CORVALE_GAME_PREFIX "Prefabs/ReviewItem";
  static constexpr float kWidth = 216;
  static constexpr float kHeight = 290;
  static constexpr float kPreviewHeight = 170;
  static constexpr rt::Vec2 kBoardRoom{196, 170};

  rt::UIText* lblLevelId = nullptr;
  rt::UIText* lblName = nullptr;
  rt::Node* ndLevel = nullptr;
  std::optional<ServerLevelConfig> levelConfig;
  int itemIdx = -1;

  static void RegisterTemplate();
  static ReviewItemComponent* Create(rt::Node* parent);
  void Init(const ServerLevelConfig* config, int idx);
  void LevelClicked();
};

// The moderators' list of uploads waiting for review. It logs in (this device) and fetches the
// list when it opens and on refresh.
class ReviewScene : public rt::Component {
 public:
  static constexpr const char* kSceneName = "ReviewScene";
  static constexpr int kColumns = 3;

  rt::UIRecycleList* listView = nullptr;
  rt::Node* ndNoNetwork = nullptr;
  rt::Node* ndLoading = nullptr;
  rt::Node* ndNoReviewLevels = nullptr;
  rt::Node* ndLeftTopUI = nullptr;
  std::vector<ServerLevelConfig> levelConfigs;
  bool inited = false;

  void Start() override;
  void Update(float deltaSeconds) override;
  void OnDestroy() override;

  void RefreshClicked();
  void ToolsClicked();

  // "ReviewScene" and the tools screen "ToolsScene".
  static void RegisterScenes();

 private:
  void FetchLevels();
  void OnFetched(bool ok, const std::vector<ServerLevelConfig>* list);
  // A fetch another screen started is still out; its answer is read from ReviewMan when it comes.
  bool waitingForOthers_ = false;
};

// Three maintenance requests for moderators, each after making sure of a login.
class ReviewToolsScene : public rt::Component {
 public:
  static constexpr const char* kSceneName = "ToolsScene";

  void Start() override;
  void OnDestroy() override;

  void OnFixWinRate();
  void OnFixLikeRate();
  void OnCancelRecommend();
  void BackClicked();
};
