#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "config/GamePrefix.h"
#include "runtime/Component.h"

namespace rt {
class UIImage;
}

// Controller of the start-up scene: brings the services up in their fixed order, shows the logo
// with a progress bar for a moment, then opens the home screen.
class LoadingScene : public rt::Component {
 public:
  static constexpr const char* kSceneName = "LaunchScene";
  static constexpr double kPresentationSeconds = 1.6;

  // The presentation's bar, filled 0 to 1 over kPresentationSeconds.
  rt::UIImage* progress = nullptr;

  void Start() override;
  void Update(float deltaSeconds) override;
  void OnDestroy() override;

  // The presentation is over: on to "StartScene".
  void OnEnterGameScene();

  // The controller's share of start-up; the watcher (GamePrepare) has woken before.
  static void StartServices();
  // Ad events of the mediation wrapper go to the analytics SDK.
  static void ConnectAdAnalytics();
  // Graphics quality by system memory in MB: 0 up to 2048, 3 up to 3096, 5 above.
  static int QualityLevelForMemory(int64_t memoryMB);
  // The level StartServices chose; expensive changes go with 5.
  static inline int qualityLevel = 0;

  // The start-up scene, the resource-loading scene and "Corvale_GameScene".
  static void RegisterScenes();

 private:
  double elapsed_ = 0;
  bool entered_ = false;
};

// Controller of "LoadingResourcesScene": starts the game's data if needed, then loads the game's
// entry scene in the background with a bar that never moves backwards.
class LoadingResourcesScene : public rt::Component {
 public:
  static constexpr const char* kSceneName = "LoadingResourcesScene";

  rt::UIImage* progress = nullptr;
  // What the background load reads before the scene opens, one per frame.
  std::vector<std::string> atlases = {kSquareAtlas, kUIAtlas, kSkinsAtlas};

  void Start() override;
  void Update(float deltaSeconds) override;
  void OnDestroy() override;

  // Shows the load's progress; a value below the bar's fill is ignored.
  void ShowProgress(float value);
  bool loading() const { return loading_; }

 private:
  void BeginLoad();

  bool loading_ = false;
  size_t loaded_ = 0;
  std::string target_;
};
