#pragma once
#include <any>
#include <vector>

#include "config/ConfigTypes.h"
#include "runtime/Tween.h"
#include "services/DialogComponent.h"

namespace rt {
class Node;
class UIButton;
class UIText;
}  // namespace rt
class PageView;
class DiamondsComponent;
class CorvaleSkinPageComponent;
struct SkinConfig;

// The skin store: a tab per family (sheep, wolves), each a paged grid of skins with indicator
// dots, and at the bottom the random unlock for diamonds and the free-diamonds video.
class CorvaleSkinComponent : public DialogComponent {
 public:
  static constexpr const char* kViewPath = "Prefabs/SkinView";
  static constexpr int PageSkinCount = 9;
  static constexpr float kPageWidth = 600;
  static constexpr int kFreeDiamonds = 50;
  static constexpr double kRewardDelay = 0.2;  // after the draw, before the reward dialog
  static constexpr const char* kFreeDiamondsVideo = "skin_store";

  // Sheep.
  std::vector<CorvaleSkinPageComponent*> skinPageViews;
  rt::Node* skinPageContent = nullptr;
  PageView* pageView = nullptr;
  std::vector<rt::Node*> indicators;
  int currentPageIndex = 0;
  CorvaleSkinPageComponent* currentSkinPageView = nullptr;
  // Wolves.
  std::vector<CorvaleSkinPageComponent*> eggSkinPageViews;
  rt::Node* eggSkinPageContent = nullptr;
  PageView* eggPageView = nullptr;
  std::vector<rt::Node*> eggIndicators;
  int currentEggPageIndex = 0;
  CorvaleSkinPageComponent* currentEggSkinPageView = nullptr;

  ItemType currentType = ItemType::NONE;  // none before the first tab is set
  rt::UIButton* btnBirdOn = nullptr;
  rt::UIButton* btnBirdOff = nullptr;
  rt::UIButton* btnEggOn = nullptr;
  rt::UIButton* btnEggOff = nullptr;
  rt::Node* birdView = nullptr;
  rt::Node* eggView = nullptr;
  rt::UIButton* btnBack = nullptr;

  rt::UIButton* btnRandomUnlock = nullptr;
  rt::Node* ndRandomUnlock = nullptr;
  rt::Node* ndRandomUnlockNormal = nullptr;
  rt::Node* ndRandomUnlockAllUnlocked = nullptr;
  rt::UIText* lbGetSkinDiamonds = nullptr;
  rt::Node* ndFreeDiamonds = nullptr;
  rt::UIText* lbFreeDiamonds = nullptr;
  DiamondsComponent* ndDiamonds = nullptr;  // the balance
  rt::TweenPtr randomSequence;
  rt::TweenPtr freeDiamondSequence;
  bool isRandoming = false;

  static CorvaleSkinComponent* CreateAndPop(ItemType type);
  static void RegisterTemplate();

  void Awake() override;
  void OnDestroy() override;

  void InitWith(ItemType type);
  void SetCurrentTab(ItemType type);
  // The random unlock and free-diamonds controls for the page on screen; not during a draw.
  void RefreshBottom();

  // The page on screen of the current family, and the one of a family.
  CorvaleSkinPageComponent* CurrentPage() const;
  PageView* CurrentPageView() const;

  void BirdTabClicked();
  void EggTabClicked();
  void DiamondGetSkinClicked();
  void WatchAdsGetDiamondsClicked();
  void OnBackClicked();

 private:
  void BuildPages(ItemType type);
  void OnPageChanged(ItemType type, int index);
  void ShowIndicators(ItemType type, int index);
  void OnRandomSkinDrawn(SkinConfig* skin);
  void OnRandomSkinClaimed(SkinConfig* skin);
  void SetControlsInteractable(bool interactable);
  void StopPulse(rt::TweenPtr& pulse, rt::Node* target);
  void StartPulse(rt::TweenPtr& pulse, rt::Node* target);
  void OnUpdateDiamonds(const std::any& data);
  void OnUpdateSkin();
};
