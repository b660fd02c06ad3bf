#pragma once
#include <optional>
#include <string>

#include "runtime/Component.h"
#include "runtime/Math.h"
#include "services/CrossPromoManager.h"

namespace rt {
class Node;
class UIGifImage;
}  // namespace rt

// The cross-promotion banner: when its view starts it shows one cached GIF at random, or hides
// itself; a tap opens that app's store page.
class CrossProm : public rt::Component {
 public:
  rt::UIGifImage* animatedImage = nullptr;
  CrossLocalCfg crossCfg;
  std::optional<CrossLocalItem> crossItem;

  // A banner view under `parent`: the node `name` with this component, its button
  // "OnAdsClicked" and the GIF player "animatedImage" filling it.
  static CrossProm* Create(rt::Node* parent, const std::string& name, rt::Vec2 anchor, rt::Vec2 pos, rt::Vec2 size);

  void Start() override;
  void OnAdsClicked();

 private:
  void Hide();
};
