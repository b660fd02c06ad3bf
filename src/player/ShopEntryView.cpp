/*
 * Builds a shop card with an icon, a count and a green video bar, and fills in the goods.
 * BuildShopEntryView leaves icon and count blank; ShowShopGoods sets them from a StoreConfig.
 */
#include "player/ShopEntryView.h"

#include "config/GamePrefix.h"
#include "runtime/Localization.h"
#include "runtime/Node.h"
#include "runtime/UIBuild.h"
#include "services/DialogComponent.h"
#include "services/Utils.h"

rt::UIText* ShopBarText(rt::Node* bar, const std::string& name, const std::string& text) {
  rt::UIText* t = rt::ui::Text(bar, name, text, 28, rt::Color::Rgb(255, 255, 255), rt::ui::kRight, {-58, 3}, {88, 40});
  t->bold = true;
  t->outlineColor = rt::Color::Rgb(0, 0, 0, 90);
  t->outlineWidth = 2;
  return t;
}

ShopEntryView BuildShopEntryView(rt::Node* parent, const std::string& name) {
  using namespace rt;
  ShopEntryView view;
  view.card = ui::Button(parent, name, kUIAtlas, "panel", "", ui::kCenter, {0, 0}, {176, 222}, nullptr);
  view.root = view.card->node();
  // Relies on ui::Button having put a UIImage on the node.
  view.root->GetComponent<UIImage>()->color = Color::Rgb(240, 224, 196);
  view.card->pressedScale = 0.96f;

  Node* holder = ui::Rect(view.root, "ndIcon", ui::kCenter, {0, 46}, {0, 0});
  // The scale sits on the holder, so it survives SetNativeSize on the icon: an 80 x 60 image shows
  // at 120 x 90.
  holder->localScale = {1.5f, 1.5f, 1};
  view.icon = ui::Image(holder, "spItem", kUIAtlas, "", ui::kCenter, {0, 0}, {0, 0});
  // Lets touches on the icon reach the card's button.
  view.icon->raycastTarget = false;
  view.count = ui::Text(view.root, "lblCount", "", 36, Color::Rgb(58, 45, 42), ui::kCenter, {0, -18}, {160, 44});
  view.count->bold = true;

  UIImage* ads = ui::Sliced(view.root, "ndWatchAds", kUIAtlas, "btn_green", ui::kBottom, {0, 36}, {150, 54});
  ads->raycastTarget = false;
  ui::Image(ads->node(), "spVideo", kUIAtlas, "video", ui::kLeft, {30, 2}, {40, 40})->raycastTarget = false;
  ShopBarText(ads->node(), "lblFree", Localization::Get("shop_free"));
  view.videoBar = ads->node();
  return view;
}

// Either target may be null and is then skipped. A count of 3 shows as "+3".
void ShowShopGoods(const StoreConfig& config, rt::UIText* count, rt::UIImage* icon) {
  if (count) count->text = "+" + std::to_string(config.count);
  if (icon) {
    // The image must be set first, since the native size comes from it.
    Utils::SetSpriteFrame(icon, "UI", config.image);
    icon->SetNativeSize();
  }
}
