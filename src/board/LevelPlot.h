#pragma once
#include <string>
#include <vector>

#include "rules/LevelSet.h"

// The difficulty curve of a level set as one PNG: the fewest stakes of each level with its slack
// as a band up to its allowance, and under it the solver's effort (runs to prove the minimum) and
// the difficulty with its running mean. Drawn headless on a software-rendered engine of its own,
// which replaces any engine that exists.
class LevelPlot {
 public:
  static bool Write(const std::vector<rules::LevelFigures>& figures, const std::string& file);
};
