#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/AdSdk.h"
#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {
class Node;
class UIText;
}  // namespace rt

namespace platform {

// Canvas orders above every screen and dialog of the game; the full-screen ad covers the banner.
constexpr int kBannerSortingOrder = 29000;
constexpr int kFullscreenAdSortingOrder = 30000;

// The countdown of a full-screen ad: the label counts down on the game clock; the owner calls
// Complete when the ad has run its length.
class AdCountdown : public rt::Component {
 public:
  bool rewarded = false;
  int64_t endMicros = 0;
  rt::UIText* label = nullptr;
  rt::UIText* closeLabel = nullptr;
  bool complete() const { return complete_; }
  void Complete();
  void Update(float dt) override;

 private:
  void Refresh();
  bool complete_ = false;
};

// A full-screen ad over everything: dark backdrop, the ad card with its animated picture, the
// countdown "lblAdCountdown", the close button "btnAdClose" and the call to action "btnAdInstall".
rt::Node* BuildFullscreenAdView(rt::Node* parent, bool rewarded, double seconds, std::function<void()> onClose,
                                std::function<void()> onClick);

// The game's icon as the house ads draw it: a sheep on a green tile, `size` units square.
rt::Node* BuildAppIcon(rt::Node* parent, const std::string& name, rt::Vec2 anchor, rt::Vec2 pos, float size);

// The banner strip; the creative "btnAdBanner" shows once an ad has loaded.
rt::Node* BuildBannerView(rt::Node* parent, std::function<void()> onClick);
void LayoutBannerView(rt::Node* view, BannerPosition position, float widthDp, rt::Color background, bool adLoaded);

}  // namespace platform
