/*
 * Moves the marker by a timer: whenever animInterval has passed, one tween starts towards the next
 * point and lasts as long as the interval, so the glides follow on from each other.
 */
#include "board/GuidePath.h"

#include "runtime/Engine.h"
#include "runtime/Node.h"
#include "runtime/Tween.h"

void GuidePath::DoStart() {
  stopped = false;
  if (!pathPoints.empty()) node()->localPosition = {pathPoints.front().x, pathPoints.front().y, 0};
  // Point 0 is already taken, so point 1 comes next. With a single point, Update wraps 1 back to
  // 0.
  index = 1;
}

void GuidePath::Update(float deltaSeconds) {
  if (stopped) return;
  elapsedMicros_ += rt::SecondsToMicros(deltaSeconds);
  elpasedTime = static_cast<float>(elapsedMicros_ / 1e6);
  const int64_t interval = rt::SecondsToMicros(animInterval);
  if (elapsedMicros_ - lastAnimMicros_ < interval || pathPoints.empty()) return;
  lastAnimMicros_ = elapsedMicros_;
  lastAnimTime = elpasedTime;
  if (index >= static_cast<int32_t>(pathPoints.size())) index = 0;
  const rt::Vec2 to = pathPoints[static_cast<size_t>(index)];
  rt::DoLocalMove(node(), {to.x, to.y, 0}, animInterval);
  ++index;
}
