#pragma once
#include <functional>

#include "config/ConfigTypes.h"
#include "services/DialogComponent.h"

namespace rt {
class UIImage;
class UIText;
}  // namespace rt

// After a win that ends a trial: buy the skin that was lent, or give it back.
class CorvalePurchaseSkinComponent : public DialogComponent {
 public:
  static constexpr const char* kViewPath = "Prefabs/PurchaseSkinView";

  rt::UIImage* skinImage = nullptr;
  rt::UIText* lblPrice = nullptr;
  int skinConfigId = 0;
  ItemType skinType = ItemType::SKIN;
  bool purchased = false;
  std::function<void(bool)> closeCallback;  // whether the skin was bought

  static CorvalePurchaseSkinComponent* CreateAndPop(int id, ItemType type, std::function<void(bool)> callback);
  static void RegisterTemplate();

  void InitWith(int id, ItemType type, std::function<void(bool)> callback);
  void OnBuyClicked();
  void OnCloseClicked();

 private:
  void Finish();
};
