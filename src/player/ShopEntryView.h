#pragma once
#include <string>

#include "config/StoreConfig.h"
#include "runtime/Node.h"
#include "runtime/UIButton.h"
#include "runtime/UIGraphic.h"

// The card both shop entries share: a pressable panel with the goods' icon, their count and the
// green video bar at the bottom; each entry adds its own bar or badge.
struct ShopEntryView {
  rt::Node* root = nullptr;
  rt::UIButton* card = nullptr;
  rt::UIImage* icon = nullptr;
  rt::UIText* count = nullptr;
  rt::Node* videoBar = nullptr;
};

ShopEntryView BuildShopEntryView(rt::Node* parent, const std::string& name);

// The card with the entry's component on it: a press calls its OnItemClicked, and its spItem,
// lblCount and ndWatchAds are the card's parts.
template <typename Entry>
Entry* BuildShopEntry(rt::Node* parent, const std::string& name) {
  ShopEntryView view = BuildShopEntryView(parent, name);
  auto* entry = view.root->AddComponent<Entry>();
  view.card->onClick = [entry] { entry->OnItemClicked(); };
  entry->spItem = view.icon;
  entry->lblCount = view.count;
  entry->ndWatchAds = view.videoBar;
  return entry;
}

// A bar's bold white label, right of the bar's own icon.
rt::UIText* ShopBarText(rt::Node* bar, const std::string& name, const std::string& text);

// Shows the entry's count as "+N" and its icon at its own size.
void ShowShopGoods(const StoreConfig& config, rt::UIText* count, rt::UIImage* icon);
