#pragma once
#include <string>
#include <vector>

#include "config/LevelConfig.h"

// Contact sheets of level miniatures for the designer: `kPerSheet` levels a PNG, each as the
// level list draws it, with its number, its fewest stakes and its allowance. Drawn headless on a
// software-rendered engine of its own, which replaces any engine that exists.
class LevelSheet {
 public:
  static constexpr int kPerSheet = 20;
  // Writes DIR/levels-001-020.png and so on; the files written, in order, or none on a failure.
  static std::vector<std::string> Write(const std::vector<LevelConfig>& levels, const std::string& dir);
};
