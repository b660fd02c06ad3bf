#pragma once

// Small shared helpers of the board views.
class WormHelper {
 public:
  // Rotation in degrees of an element rotation step: 1, 2 and 3 turn by 90, 180 and 270 degrees;
  // anything else does not turn.
  static float GetRotation(int type) {
    switch (type) {
      case 1: return 90;
      case 2: return 180;
      case 3: return 270;
      default: return 0;
    }
  }
};
