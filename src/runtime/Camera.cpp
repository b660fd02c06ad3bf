/*
 * Keeps a list of the awake cameras and converts between screen pixels and world units. Both
 * directions share one scale, measure from the screen's centre, which shows the camera's position,
 * and flip y because screen rows grow downward.
 */
#include "runtime/Camera.h"

#include <vector>

#include "runtime/Engine.h"

namespace rt {
namespace {
// Never destroyed: a camera may still go after the other statics (an engine torn down at exit).
std::vector<Camera*>& Cameras() {
  static auto* v = new std::vector<Camera*>;
  return *v;
}
}  // namespace

void Camera::Awake() { Cameras().push_back(this); }

void Camera::OnDestroy() { std::erase(Cameras(), this); }

Camera* Camera::main() {
  // Searched from the back: of several enabled cameras the last to wake wins.
  for (auto it = Cameras().rbegin(); it != Cameras().rend(); ++it)
    if ((*it)->node() && !(*it)->node()->destroyed() && (*it)->enabled) return *it;
  return nullptr;
}

namespace {
// A height of 1280 with orthographicSize 6.4 gives 1280 / 12.8 = 100 pixels per unit; with
// unitsAcross 10, a width of 720 gives 72 whatever the height.
double Ppu(const Camera& c) {
  Engine& e = Engine::Get();
  if (c.unitsAcross > 0) return static_cast<double>(e.ScreenWidth()) / c.unitsAcross;
  return static_cast<double>(e.ScreenHeight()) / (2.0 * c.orthographicSize);
}
}  // namespace

float Camera::PixelsPerUnit() const { return static_cast<float>(Ppu(*this)); }

Vec3 Camera::ScreenToWorld(Vec2 s) const {
  Engine& e = Engine::Get();
  double ppu = Ppu(*this);
  Vec3 cam = node()->WorldPosition();
  double wx = cam.x + (s.x - e.ScreenWidth() / 2.0) / ppu;
  double wy = cam.y - (s.y - e.ScreenHeight() / 2.0) / ppu;
  return {static_cast<float>(wx), static_cast<float>(wy), 0};
}

Vec2 Camera::WorldToScreen(Vec3 w) const {
  Engine& e = Engine::Get();
  float ppu = PixelsPerUnit();
  Vec3 cam = node()->WorldPosition();
  return {e.ScreenWidth() / 2.0f + (w.x - cam.x) * ppu, e.ScreenHeight() / 2.0f - (w.y - cam.y) * ppu};
}

}  // namespace rt
