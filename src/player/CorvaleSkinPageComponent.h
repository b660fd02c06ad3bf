#pragma once
#include <functional>
#include <span>
#include <vector>

#include "config/ConfigTypes.h"
#include "config/GamePrefix.h"
#include "runtime/Component.h"

namespace rt {
class Node;
}
struct SkinConfig;
class CorvaleSkinItemComponent;

// One page of the skin store: up to 9 skins in a 3 x 3 grid, and the draw animation of a random
// unlock that flashes the frames of the skins not owned before settling on the chosen one.
class CorvaleSkinPageComponent : public rt::Component {
 public:
  static constexpr const char* kViewPath = "Prefabs/SkinPageView";
  static constexpr int COL_COUNT = 3;
  static constexpr int ROW_COUNT = 3;
  static constexpr float kCellSpacing = 200;
  static constexpr float kAnimSeconds = 3.0f;  // flashing goes on while the total is at most this
  static constexpr float kFlashSeconds = 0.1f;

  const char* itemTemplate = CORVALE_GAME_PREFIX "Prefabs/SkinItemView";
  rt::Node* skinContainer = nullptr;
  ItemType itemType = ItemType::SKIN;
  std::span<SkinConfig> skinConfigs;
  std::vector<CorvaleSkinItemComponent*> cells;

  // The running draw.
  SkinConfig* skinConfig = nullptr;
  std::function<void(SkinConfig*)> endAction;
  float totalAnimTime = 0;
  float currentDelayTime = kFlashSeconds;

  // Lays out the page's skins row by row; cells beyond the last skin stay empty.
  void InitWith(std::span<SkinConfig> skins, ItemType type);
  // Flashes random cells not owned for 3 s, then frames `skin` and hands it to `end`.
  void ShowRandomSkinAnim(SkinConfig* skin, std::function<void(SkinConfig*)> end);
  // Every item of the page, empty ones included.
  const std::vector<CorvaleSkinItemComponent*>& items() const { return items_; }

  static void RegisterTemplate();

 private:
  void AnimStep();
  void EndAnim();
  std::vector<CorvaleSkinItemComponent*> items_;
};
