#include "player/CorvaleShopPropItemComponent.h"

#include <cmath>
#include <sstream>

#include "player/LackDiamondsComponent.h"
#include "player/PlayerMan.h"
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

rt::UIText* BarText(rt::Node* bar, const std::string& name, const std::string& text) {
  rt::UIText* t = rt::ui::Text(bar, name, text, 28, kWhite, rt::ui::kRight, {-58, 3}, {88, 40});
  t->bold = true;
  t->outlineColor = rt::Color::Rgb(0, 0, 0, 90);
  t->outlineWidth = 2;
  return t;
}

rt::Node* BuildShopPropItemView(rt::Node* parent) {
  using namespace rt;
  const std::string atlas = std::string(kGamePrefix) + "UI";
  UIButton* card = ui::Button(parent, "ShopPropItem", atlas, "panel", "", ui::kCenter, {0, 0}, {176, 222}, nullptr);
  Node* root = card->node();
  root->GetComponent<UIImage>()->color = Color::Rgb(240, 224, 196);
  card->pressedScale = 0.96f;
  auto* item = root->AddComponent<CorvaleShopPropItemComponent>();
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
  BarText(ads->node(), "lblFree", Localization::Get("shop_free"));

  UIImage* price = ui::Sliced(root, "ndPrice", atlas, "btn_orange", ui::kBottom, {0, 36}, {150, 54});
  price->raycastTarget = false;
  ui::Image(price->node(), "spDiamond", atlas, "diamond", ui::kLeft, {30, 2}, {40, 40})->raycastTarget = false;
  UIText* priceLabel = BarText(price->node(), "lblPrice", "");

  item->spItem = icon;
  item->lblCount = count;
  item->ndWatchAds = ads->node();
  item->ndPrice = price->node();
  item->lblPrice = priceLabel;
  return root;
}
}  // namespace

void CorvaleShopPropItemComponent::RegisterTemplate() {
  rt::Resources::RegisterTemplate(std::string(kGamePrefix) + kViewPath, BuildShopPropItemView);
}

std::string CorvaleShopPropItemComponent::RewardName(StoreType type) {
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
  if (price == std::floor(price)) return std::to_string(static_cast<long long>(price));
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << price;
  return out.str();
}

void CorvaleShopPropItemComponent::Init(const StoreConfig& config, int index) {
  storeConfig = config;
  itemIndex = index;
  bool video = config.price <= 0;
  if (ndWatchAds) ndWatchAds->SetActive(video);
  if (ndPrice) ndPrice->SetActive(!video);
  if (!video && lblPrice) lblPrice->text = PriceText(config.price);
  if (lblCount) lblCount->text = "+" + std::to_string(config.count);
  if (spItem) {
    Utils::SetSpriteFrame(spItem, "UI", config.image);
    spItem->SetNativeSize();
  }
}

void CorvaleShopPropItemComponent::OnItemClicked() {
  DialogComponent::PlayButtonSound();
  if (storeConfig.price <= 0) {
    StoreConfig entry = storeConfig;
    StoreMan::Instance()->CheckAndShowRewardVideo(RewardName(entry.type), [entry](bool paid) {
      if (paid) Grant(entry);
    });
    return;
  }
  PlayerMan* pm = PlayerMan::Instance();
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
