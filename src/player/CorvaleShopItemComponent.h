#pragma once
#include "config/StoreConfig.h"
#include "runtime/Component.h"

namespace rt {
class Node;
class UIImage;
class UIText;
}  // namespace rt

// A diamond entry of the shop: diamonds for a rewarded video.
class CorvaleShopItemComponent : public rt::Component {
 public:
  static constexpr const char* kViewPath = "Prefabs/ShopItemView";
  static constexpr const char* kVideoName = "store_diamonds";

  rt::UIImage* spItem = nullptr;
  rt::UIText* lblCount = nullptr;
  rt::Node* ndWatchAds = nullptr;
  rt::Node* ndPopular = nullptr;
  StoreConfig storeConfig;
  int itemIndex = 0;

  void Init(const StoreConfig& config, int index);
  void OnItemClicked();

  static void RegisterTemplate();
};
