#pragma once
#include <any>

#include "runtime/Component.h"

namespace rt {
class Node;
class UIText;
}  // namespace rt

// The home screen: play the current level, the level list, challenges, skins and settings.
class StartScene : public rt::Component {
 public:
  static constexpr const char* kSceneName = "StartScene";

  // The top-left button group; lower on a notched screen.
  rt::Node* ndLeftTop = nullptr;
  rt::UIText* lblLevel = nullptr;
  rt::UIText* lblDiamonds = nullptr;

  void Start() override;
  void OnDestroy() override;

  void PlayClicked();
  void LevelClicked();
  void ChallengeClicked();
  void SkinClicked();
  void SettingClicked();

  // The settings dialog, as every screen that carries a settings button opens it.
  static void OpenSettings();
  // Registers "StartScene", a stand-in "EditorLevelScene" until challenge levels open, and
  // "SelectScene", which leads home.
  static void RegisterScenes();

 private:
  void OnUpdateDiamonds(const std::any& data);
  void ShowDiamonds(int diamonds);
};
