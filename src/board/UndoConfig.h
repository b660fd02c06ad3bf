#pragma once
#include "config/LevelConfig.h"

// One undoable change: add records a placement (undo removes the element), otherwise a removal
// (undo puts the element back).
struct UndoConfig {
  bool add = false;
  BrickPos pos;
  BrickConfig config;
};
