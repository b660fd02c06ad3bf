#pragma once
#include <vector>

#include "config/StoreConfig.h"
#include "player/ShopType.h"
#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {
class Node;
}

// One page of the shop: up to 3 x 3 entries, filled row by row.
class CorvaleShopPageComponent : public rt::Component {
 public:
  static constexpr const char* kViewPath = "Prefabs/StorePageView";
  static constexpr int COL_COUNT = 3;
  static constexpr int ROW_COUNT = 3;
  static constexpr float kCellWidth = 190;
  static constexpr float kCellHeight = 236;

  rt::Node* storeContainer = nullptr;
  std::vector<StoreConfig> storeConfigs;

  // A page under parent with the first 9 configs: diamond entries for the Diamonds tab, item
  // entries otherwise.
  static CorvaleShopPageComponent* Create(rt::Node* parent, const std::vector<StoreConfig>& configs, ShopType type);
  void Init(const std::vector<StoreConfig>& configs, ShopType type);
  // Centre of cell (row, column) in the container.
  static rt::Vec2 CellPosition(int row, int column);

  static void RegisterTemplate();
};
