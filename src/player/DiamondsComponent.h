#pragma once
#include <any>

#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {
class Node;
class UIText;
}  // namespace rt
class NumberAnimation;

// The diamond balance on screen; counts to each new balance, and a press offers more diamonds.
class DiamondsComponent : public rt::Component {
 public:
  static constexpr const char* kViewPath = "Prefabs/DiamondsView";

  rt::UIText* lblDiamond = nullptr;
  NumberAnimation* numberAnim = nullptr;

  void Start() override;
  void OnDestroy() override;

  // Counts from the old balance to the new one: 0.3 s for a change below 4 (spending too),
  // 0.4 s below 10, else 0.8 s.
  void OnUpdateDiamonds(const std::any& data);
  static float CountSeconds(int delta);
  // Opens the lack-of-diamonds dialog.
  void OnDiamondsClicked();

  // A balance display (the button "OnDiamondsClicked") under parent.
  static DiamondsComponent* Create(rt::Node* parent, rt::Vec2 anchor, rt::Vec2 pos);
  static void RegisterTemplate();

 private:
  bool listening_ = false;
};
