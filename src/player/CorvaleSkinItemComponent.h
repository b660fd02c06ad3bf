#pragma once
#include <string>

#include "config/ConfigTypes.h"
#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {
class Node;
class UIImage;
}  // namespace rt
struct SkinConfig;

// One cell of a skin store page: the skin's picture, a silhouette while it is not owned, and a
// frame around the skin being worn. Pressing an owned skin wears it.
class CorvaleSkinItemComponent : public rt::Component {
 public:
  static constexpr const char* kViewPath = "Prefabs/SkinItemView";

  ItemType itemType = ItemType::SKIN;
  const SkinConfig* skinConfig = nullptr;  // none: the cell is empty
  int itemIndex = 0;
  rt::UIImage* spSkin = nullptr;
  rt::Node* spSelect = nullptr;
  rt::Node* spLock = nullptr;
  // Tints the picture is drawn with: as it is, and as a dark silhouette.
  rt::Color normalMaterial{1, 1, 1, 1};
  rt::Color outlineMaterial = rt::Color::Rgb(40, 32, 52, 120);

  void Awake() override;
  void OnDestroy() override;

  void InitWith(ItemType type, const SkinConfig* config, int index);
  void Refresh();
  void ShowSelect(bool show);
  void OnItemClicked();

  static void RegisterTemplate();

 private:
  void OnUpdateSkin();
};
