#pragma once
#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {

// Orthographic camera: orthographicSize is half the visible height in world units, unless
// unitsAcross fixes the visible width instead (the height then follows the screen's shape).
class Camera : public Component {
 public:
  float orthographicSize = 6.4f;
  float unitsAcross = 0;
  Color background = Color::Rgb(120, 190, 110);
  void Awake() override;
  void OnDestroy() override;
  // Screen pixels (origin top-left) to world units, and back.
  Vec3 ScreenToWorld(Vec2 screen) const;
  Vec2 WorldToScreen(Vec3 world) const;
  float PixelsPerUnit() const;
  static Camera* main();
};

}  // namespace rt
