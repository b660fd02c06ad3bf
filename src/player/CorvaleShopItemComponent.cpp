/*
 * Builds and runs one diamond entry of the shop. The template adds a "popular" badge to the common
 * entry layout, Init fills it from a store configuration, and a click starts a rewarded video that
 * leads to the diamonds dialog when it is paid.
 */
#include "player/CorvaleShopItemComponent.h"

#include <string>

#include "config/GamePrefix.h"
#include "player/ShopEntryView.h"
#include "player/StoreMan.h"
#include "runtime/Localization.h"
#include "runtime/Node.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"
#include "services/DialogComponent.h"

namespace {
rt::Node* BuildShopItemView(rt::Node* parent) {
  using namespace rt;
  auto* item = BuildShopEntry<CorvaleShopItemComponent>(parent, "ShopItem");
  UIImage* popular = ui::Sliced(item->node(), "ndPopular", kUIAtlas, "btn_orange", ui::kTop, {0, 6}, {128, 40});
  // The badge must not catch clicks meant for the entry beneath it.
  popular->raycastTarget = false;
  UIText* hot = ui::Text(popular->node(), "lblPopular", Localization::Get("shop_popular"), 22,
                         Color::Rgb(255, 255, 255), ui::kCenter, {0, 2}, {116, 32});
  hot->bold = true;
  item->ndPopular = popular->node();
  return item->node();
}
}  // namespace

void CorvaleShopItemComponent::RegisterTemplate() {
  rt::Resources::RegisterTemplate(GamePath(kViewPath), BuildShopItemView);
}

void CorvaleShopItemComponent::Init(const StoreConfig& config, int index) {
  storeConfig = config;
  itemIndex = index;
  if (ndWatchAds) ndWatchAds->SetActive(true);
  ShowShopGoods(config, lblCount, spItem);
  if (ndPopular) ndPopular->SetActive(config.popular);
}

void CorvaleShopItemComponent::OnItemClicked() {
  DialogComponent::PlayButtonSound();
  // Copied out so that the callback needs nothing from this entry, which may be gone when the
  // video ends.
  int count = storeConfig.count;
  StoreMan::Instance()->CheckAndShowRewardVideo(kVideoName, [count](bool paid) {
    if (paid) StoreMan::Instance()->ShowDiamondsDlg(count);
  });
}
