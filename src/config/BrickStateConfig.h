#pragma once
#include <string>

#include "config/ConfigTypes.h"

// One element state offered by the level editor's state picker.
struct BrickStateConfig {
  int id = 0;
  BrickState type = BrickState::None;
  std::string image;
};
