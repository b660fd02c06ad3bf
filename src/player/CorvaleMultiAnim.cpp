/*
 * Slides an indicator between two x limits, one step per Update.
 */
#include "player/CorvaleMultiAnim.h"

#include <cmath>

#include "runtime/Node.h"

void CorvaleMultiAnim::Update(float deltaSeconds) {
  if (!indicator) return;
  const rt::Vec3 p = indicator->localPosition;
  float x = p.x + moveDir.x * deltaSeconds * moveSpeed;
  // Past an end: turn round and fold the overshoot back inside.
  if (x > rightHintPosX) {
    // The sign is set rather than flipped, so a repeated overshoot cannot reverse it again. An x
    // of 155 against a limit of 150 folds back to 145.
    moveSpeed = -std::fabs(moveSpeed);
    x = 2 * rightHintPosX - x;
  } else if (x < leftHintPosX) {
    moveSpeed = std::fabs(moveSpeed);
    x = 2 * leftHintPosX - x;
  }
  indicator->localPosition = {x, p.y + moveDir.y * deltaSeconds * moveSpeed,
                              p.z + moveDir.z * deltaSeconds * moveSpeed};
}
