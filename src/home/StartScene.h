#pragma once
#include <string>

#include "runtime/Component.h"

namespace rt {
class Node;
class UIImage;
class UIText;
}  // namespace rt
class CorvaleLevelItemComponent;
class CrossProm;
class DiamondsComponent;
class ItemCount;
class LevelBottomTabs;

// The home screen: play the current level, the level list, challenges, skins and settings. A tab
// bar at the bottom slides between its pages: shop, skins, home, levels and challenges.
class StartScene : public rt::Component {
 public:
  static constexpr const char* kSceneName = "StartScene";
  enum Page { kShopPage = 0, kSkinsPage = 1, kHomePage = 2, kLevelsPage = 3, kChallengePage = 4 };

  // The top-left button group; lower on a notched screen.
  rt::Node* ndLeftTop = nullptr;
  rt::UIText* lblLevel = nullptr;
  DiamondsComponent* ndDiamonds = nullptr;
  // The hint counter beside the balance; with none left it opens the shop.
  ItemCount* hintCount = nullptr;
  CrossProm* crossProm = nullptr;
  LevelBottomTabs* tabs = nullptr;

  // The levels page: progress and the next level's board.
  rt::UIText* lblProgress = nullptr;
  rt::UIImage* sprProgress = nullptr;
  CorvaleLevelItemComponent* nextLevel = nullptr;
  // The skins page: the skins being worn.
  rt::UIImage* sprSheepSkin = nullptr;
  rt::UIImage* sprWolfSkin = nullptr;

  void Start() override;
  void OnDestroy() override;

  void PlayClicked();
  void LevelClicked();
  void ChallengeClicked();
  void SkinClicked();
  void WolfSkinClicked();
  void SettingClicked();

  // The settings dialog, as every screen that carries a settings button opens it.
  static void OpenSettings();
  // Registers "StartScene" and "SelectScene", which leads home.
  static void RegisterScenes();

  // Page builders (StartScenePages.cpp).
  void BuildShopPage(rt::Node* page);
  void BuildSkinsPage(rt::Node* page);
  void BuildLevelsPage(rt::Node* page);
  void BuildChallengePage(rt::Node* page);

 private:
  void RefreshLevels();
  void RefreshSkins();
};
