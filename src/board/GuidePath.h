#pragma once
#include <cstdint>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Math.h"

// The level-1 guide marker: glides from point to point of the solution, one point per
// animInterval, and after the last point back to the first, until the node is hidden.
class GuidePath : public rt::Component {
 public:
  std::vector<rt::Vec2> pathPoints;  // local positions, in order
  bool stopped = true;
  int32_t index = 0;
  float animInterval = 0.2f;
  float lastAnimTime = 0;
  float elpasedTime = 0;

  // Puts the marker on the first point and starts the tracing.
  void DoStart();
  void Update(float deltaSeconds) override;

 private:
  int64_t elapsedMicros_ = 0;
  int64_t lastAnimMicros_ = 0;
};
