#pragma once
#include <any>

#include "player/ShopType.h"
#include "services/DialogComponent.h"

namespace rt {
class Node;
class UIButton;
}  // namespace rt

// The shop: a diamonds tab with the entries free for a video, and an items tab.
class CorvaleShopComponent : public DialogComponent {
 public:
  static constexpr const char* kViewPath = "Prefabs/ShopView";
  // Both page contents sit this far below their anchors.
  static constexpr float kPageOffsetY = 20;

  rt::UIButton* btnDiamondsOn = nullptr;
  rt::UIButton* btnDiamondsOff = nullptr;
  rt::UIButton* btnItemOn = nullptr;
  rt::UIButton* btnItemOff = nullptr;
  rt::Node* diamondsView = nullptr;
  rt::Node* itemView = nullptr;
  rt::Node* diamondsPageContent = nullptr;
  rt::Node* itemPageContent = nullptr;
  // The view is built showing the diamonds tab.
  ShopType currentType = ShopType::Diamonds;

  // Opens the shop on that tab.
  static CorvaleShopComponent* CreateAndPop(ShopType type);

  void Start() override;
  void OnDestroy() override;
  // Fills both pages from the store tables.
  void InitShop();
  void SetCurrentTab(ShopType type);

  void DiamondsTabClicked();
  void ItemTabClicked();
  void OnCloseClicked();
  void OnUpdateDiamonds(const std::any& data);

  static void RegisterTemplate();

 private:
  bool listening_ = false;
};
