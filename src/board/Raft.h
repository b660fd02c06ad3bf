#pragma once
#include "config/LevelConfig.h"
#include "runtime/Component.h"

class ElementView;

// Raft lane state of a cell.
enum class RaftStatus : int { None = 0, Moveable = 1, Leave = 2 };

// On every raft's view: the river it floats on and where it is heading. A raft that stands on no
// river keeps river empty; it has no lane, never moves and carries nobody.
class Raft : public rt::Component {
 public:
  ElementView* river = nullptr;
  BrickPos moveToPos;
  bool moveEnd = false;
};
