#pragma once
#include <string>

#include "config/StoreConfig.h"
#include "runtime/Component.h"

namespace rt {
class Node;
class UIImage;
class UIText;
}  // namespace rt

// An entry of the shop's item page: items (or diamonds) for diamonds, or for a rewarded video
// when the price is 0 or less.
class CorvaleShopPropItemComponent : public rt::Component {
 public:
  static constexpr const char* kViewPath = "Prefabs/ShopPropItemView";

  rt::UIImage* spItem = nullptr;
  rt::UIText* lblCount = nullptr;
  rt::Node* ndWatchAds = nullptr;  // video badge
  rt::Node* ndPrice = nullptr;     // holds the price label
  rt::UIText* lblPrice = nullptr;
  StoreConfig storeConfig;
  int itemIndex = 0;

  void Init(const StoreConfig& config, int index);
  void OnItemClicked();
  // Hands out an entry: its grant dialog opens, the goods arrive when it closes. Kinds other
  // than hints, undos and diamonds give nothing.
  static void Grant(const StoreConfig& entry);

  // Reward name of a video bought entry, by kind: "store_hint", "store_step_back", ...
  static std::string RewardName(StoreType type);
  static std::string PriceText(float price);

  static void RegisterTemplate();
};
