/*
 * Lays out one shop page as a grid of entries. Create instantiates the page and hands the
 * configurations to Init, which keeps as many as fit, makes a diamond or an item entry for each
 * according to the tab, and places it by its index. Entry templates are registered when first
 * needed.
 */
#include "player/CorvaleShopPageComponent.h"

#include <algorithm>
#include <string>

#include "config/GamePrefix.h"
#include "player/CorvaleShopItemComponent.h"
#include "player/CorvaleShopPropItemComponent.h"
#include "runtime/Node.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"
#include "services/DialogComponent.h"

namespace {
rt::Node* BuildStorePageView(rt::Node* parent) {
  using namespace rt;
  Node* root = ui::Rect(parent, "StorePageView", ui::kCenter, {0, 0},
                        {CorvaleShopPageComponent::COL_COUNT * CorvaleShopPageComponent::kCellWidth,
                         CorvaleShopPageComponent::ROW_COUNT * CorvaleShopPageComponent::kCellHeight});
  auto* page = root->AddComponent<CorvaleShopPageComponent>();
  page->storeContainer = ui::Fill(root, "storeContainer");
  return root;
}

// Instantiates an entry template, registering it on first use.
rt::Node* MakeEntry(const char* viewPath, void (*registerTemplate)(), rt::Node* parent) {
  const std::string path = GamePath(viewPath);
  if (!rt::Resources::HasTemplate(path)) registerTemplate();
  return rt::Resources::Instantiate(path, parent);
}
}  // namespace

void CorvaleShopPageComponent::RegisterTemplate() {
  rt::Resources::RegisterTemplate(GamePath(kViewPath), BuildStorePageView);
}

CorvaleShopPageComponent* CorvaleShopPageComponent::Create(rt::Node* parent, const std::vector<StoreConfig>& configs,
                                                           ShopType type) {
  const std::string path = GamePath(kViewPath);
  if (!rt::Resources::HasTemplate(path)) RegisterTemplate();
  rt::Node* view = rt::Resources::Instantiate(path, parent);
  // A failed instantiation gives a null page, which is returned to the caller without running
  // Init.
  auto* page = view ? view->GetComponent<CorvaleShopPageComponent>() : nullptr;
  if (page) page->Init(configs, type);
  return page;
}

// Puts row 1, column 1 at the origin, which centres a grid of three by three; other grid sizes
// would need another formula. Row 0, column 0 gives (-190, 236) and row 2, column 2 gives (190,
// -236), so rows run downwards.
rt::Vec2 CorvaleShopPageComponent::CellPosition(int row, int column) {
  return {(column - 1) * kCellWidth, (1 - row) * kCellHeight};
}

void CorvaleShopPageComponent::Init(const std::vector<StoreConfig>& configs, ShopType type) {
  // The grid holds 3 * 3 = 9 entries. With 12 configurations the last 3 are dropped, and with 4
  // the range ends at 4 instead of running past the vector.
  const size_t shown = std::min(configs.size(), static_cast<size_t>(COL_COUNT * ROW_COUNT));
  storeConfigs.assign(configs.begin(), configs.begin() + static_cast<std::ptrdiff_t>(shown));
  // Falls back to the page's own node when the template has set no container.
  rt::Node* container = storeContainer ? storeContainer : node();
  for (size_t i = 0; i < storeConfigs.size(); ++i) {
    const int index = static_cast<int>(i);
    rt::Node* entry = nullptr;
    if (type == ShopType::Diamonds) {
      entry = MakeEntry(CorvaleShopItemComponent::kViewPath, CorvaleShopItemComponent::RegisterTemplate, container);
      if (auto* item = entry ? entry->GetComponent<CorvaleShopItemComponent>() : nullptr)
        item->Init(storeConfigs[i], index);
      if (entry) entry->name = "ShopItem_" + std::to_string(index);
    } else {
      entry =
          MakeEntry(CorvaleShopPropItemComponent::kViewPath, CorvaleShopPropItemComponent::RegisterTemplate, container);
      if (auto* item = entry ? entry->GetComponent<CorvaleShopPropItemComponent>() : nullptr)
        item->Init(storeConfigs[i], index);
      if (entry) entry->name = "ShopPropItem_" + std::to_string(index);
    }
    // An entry that could not be made leaves its cell empty; later entries keep their places
    // because the position comes from the index.
    if (!entry) continue;
    // Index 5 gives row 5 / 3 = 1 and column 5 % 3 = 2, hence (190, 0).
    rt::Vec2 at = CellPosition(index / COL_COUNT, index % COL_COUNT);
    entry->localPosition = {at.x, at.y, 0};
  }
}
