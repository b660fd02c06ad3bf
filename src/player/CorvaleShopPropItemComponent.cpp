/*
 * Builds and runs one entry of the shop's item page. Init decides from the price whether the entry
 * shows a video badge or a diamond price, and OnItemClicked makes the same choice again to pick
 * the way of paying. Both ways end in Grant, which opens the dialog for the goods.
 */
#include "player/CorvaleShopPropItemComponent.h"

#include <cmath>
#include <sstream>

#include "config/GamePrefix.h"
#include "player/LackDiamondsComponent.h"
#include "player/PlayerMan.h"
#include "player/ShopEntryView.h"
#include "player/StoreMan.h"
#include "runtime/Node.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"
#include "services/DialogComponent.h"

namespace {
rt::Node* BuildShopPropItemView(rt::Node* parent) {
  using namespace rt;
  auto* item = BuildShopEntry<CorvaleShopPropItemComponent>(parent, "ShopPropItem");
  UIImage* price = ui::Sliced(item->node(), "ndPrice", kUIAtlas, "btn_orange", ui::kBottom, {0, 36}, {150, 54});
  price->raycastTarget = false;
  ui::Image(price->node(), "spDiamond", kUIAtlas, "diamond", ui::kLeft, {30, 2}, {40, 40})->raycastTarget = false;
  item->ndPrice = price->node();
  item->lblPrice = ShopBarText(price->node(), "lblPrice", "");
  return item->node();
}
}  // namespace

void CorvaleShopPropItemComponent::RegisterTemplate() {
  rt::Resources::RegisterTemplate(GamePath(kViewPath), BuildShopPropItemView);
}

std::string CorvaleShopPropItemComponent::RewardName(StoreType type) {
  // Switches on the number rather than the enumerators, so renumbering StoreType would change the
  // names returned here.
  switch (static_cast<int>(type)) {
    case 2: return "store_diamonds";
    case 4: return "store_hint";
    case 5: return "store_remember";
    case 6: return "store_magnet";
    case 7: return "store_shield";
    case 13: return "store_step_back";
    default: return "store_none";
  }
}

std::string CorvaleShopPropItemComponent::PriceText(float price) {
  // A whole price is printed as an integer: 200 gives "200", where std::to_string on the float
  // would give "200.000000".
  if (price == std::floor(price)) return std::to_string(static_cast<long long>(price));
  std::ostringstream out;
  // The classic locale keeps a point as the decimal sign whatever the global locale is, so 2.5
  // gives "2.5".
  out.imbue(std::locale::classic());
  out << price;
  return out.str();
}

void CorvaleShopPropItemComponent::Init(const StoreConfig& config, int index) {
  storeConfig = config;
  itemIndex = index;
  // Must stay the same test as in OnItemClicked, or the entry would show one way of paying and use
  // the other.
  bool video = config.price <= 0;
  if (ndWatchAds) ndWatchAds->SetActive(video);
  if (ndPrice) ndPrice->SetActive(!video);
  if (!video && lblPrice) lblPrice->text = PriceText(config.price);
  ShowShopGoods(config, lblCount, spItem);
}

void CorvaleShopPropItemComponent::OnItemClicked() {
  DialogComponent::PlayButtonSound();
  if (storeConfig.price <= 0) {
    // The callback gets its own copy, so it does not depend on this entry still existing when the
    // video ends.
    StoreConfig entry = storeConfig;
    StoreMan::Instance()->CheckAndShowRewardVideo(RewardName(entry.type), [entry](bool paid) {
      if (paid) Grant(entry);
    });
    return;
  }
  PlayerMan* pm = PlayerMan::Instance();
  // A balance equal to the price is enough; below it nothing is granted or charged.
  if (storeConfig.price <= static_cast<float>(pm->GetDiamonds())) {
    Grant(storeConfig);
    pm->AddDiamonds(-static_cast<int>(storeConfig.price));
  } else {
    LackDiamondsComponent::CreateAndPop(nullptr);
  }
}

void CorvaleShopPropItemComponent::Grant(const StoreConfig& entry) {
  StoreMan* store = StoreMan::Instance();
  switch (entry.type) {
    case StoreType::Hint: store->ShowGetProItemDlg(ItemType::HINT, entry.count); break;
    case StoreType::StepBack: store->ShowGetProItemDlg(ItemType::STEP_BACK, entry.count); break;
    case StoreType::Diamonds: store->ShowDiamondsDlg(entry.count); break;
    default: break;
  }
}
