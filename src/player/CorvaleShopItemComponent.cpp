#include "player/CorvaleShopItemComponent.h"

#include <string>

#include "player/StoreMan.h"
#include "runtime/Localization.h"
#include "runtime/Node.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"
#include "shell/DialogComponent.h"
#include "shell/Utils.h"

namespace {
constexpr rt::Color kInk = rt::Color::Rgb(58, 45, 42);
constexpr rt::Color kWhite = rt::Color::Rgb(255, 255, 255);

rt::Node* BuildShopItemView(rt::Node* parent) {
  using namespace rt;
  const std::string atlas = std::string(kGamePrefix) + "UI";
  UIButton* card = ui::Button(parent, "ShopItem", atlas, "panel", "", ui::kCenter, {0, 0}, {176, 222}, nullptr);
  Node* root = card->node();
  root->GetComponent<UIImage>()->color = Color::Rgb(240, 224, 196);
  card->pressedScale = 0.96f;
  auto* item = root->AddComponent<CorvaleShopItemComponent>();
  card->onClick = [item] { item->OnItemClicked(); };

  Node* holder = ui::Rect(root, "ndIcon", ui::kCenter, {0, 46}, {0, 0});
  holder->localScale = {1.5f, 1.5f, 1};
  UIImage* icon = ui::Image(holder, "spItem", atlas, "", ui::kCenter, {0, 0}, {0, 0});
  icon->raycastTarget = false;
  UIText* count = ui::Text(root, "lblCount", "", 36, kInk, ui::kCenter, {0, -18}, {160, 44});
  count->bold = true;

  UIImage* ads = ui::Sliced(root, "ndWatchAds", atlas, "btn_green", ui::kBottom, {0, 36}, {150, 54});
  ads->raycastTarget = false;
  ui::Image(ads->node(), "spVideo", atlas, "video", ui::kLeft, {30, 2}, {40, 40})->raycastTarget = false;
  UIText* free = ui::Text(ads->node(), "lblFree", Localization::Get("shop_free"), 28, kWhite, ui::kRight, {-58, 3},
                          {88, 40});
  free->bold = true;
  free->outlineColor = Color::Rgb(0, 0, 0, 90);
  free->outlineWidth = 2;

  UIImage* popular = ui::Sliced(root, "ndPopular", atlas, "btn_orange", ui::kTop, {0, 6}, {128, 40});
  popular->raycastTarget = false;
  UIText* hot = ui::Text(popular->node(), "lblPopular", Localization::Get("shop_popular"), 22, kWhite, ui::kCenter,
                         {0, 2}, {116, 32});
  hot->bold = true;

  item->spItem = icon;
  item->lblCount = count;
  item->ndWatchAds = ads->node();
  item->ndPopular = popular->node();
  return root;
}
}  // namespace

void CorvaleShopItemComponent::RegisterTemplate() {
  rt::Resources::RegisterTemplate(std::string(kGamePrefix) + kViewPath, BuildShopItemView);
}

void CorvaleShopItemComponent::Init(const StoreConfig& config, int index) {
  storeConfig = config;
  itemIndex = index;
  if (ndWatchAds) ndWatchAds->SetActive(true);
  if (lblCount) lblCount->text = "+" + std::to_string(config.count);
  if (spItem) {
    Utils::SetSpriteFrame(spItem, "UI", config.image);
    spItem->SetNativeSize();
  }
  if (ndPopular) ndPopular->SetActive(config.popular);
}

void CorvaleShopItemComponent::OnItemClicked() {
  DialogComponent::PlayButtonSound();
  int count = storeConfig.count;
  StoreMan::Instance()->CheckAndShowRewardVideo(kVideoName, [count](bool paid) {
    if (paid) StoreMan::Instance()->ShowDiamondsDlg(count);
  });
}
