#pragma once
#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {
class Node;
}

// The indicator sliding to and fro over a multiplier bar, bouncing off both ends. Purely for
// show: no reward depends on where it stands.
class CorvaleMultiAnim : public rt::Component {
 public:
  rt::Node* indicator = nullptr;
  float moveSpeed = 308;  // units per second; the sign is the current direction
  rt::Vec3 moveDir{1, 0, 0};
  float leftHintPosX = -150;
  float rightHintPosX = 150;

  void Update(float deltaSeconds) override;
};
