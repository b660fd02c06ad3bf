#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "config/ElementDetailConfig.h"
#include "config/LevelConfig.h"

// The levels tool's solve and show commands, on the rules back end (the check command is
// LevelChecker's). Both return the exit code: 0 done, 1 a level or file failed, 2 a usage error.
class LevelCommands {
 public:
  // `solve [--write] [--max-nodes N] [--threads N] [FILE...]`: for every level of the files (the
  // built-in tables when none are named) the fewest stakes that win, proven minimal, one line a
  // level: "level 37: minimum 2 (points 3) at (9, 15) (14, 8); 1555 nodes, 7.3 ms", and a
  // closing tally. --write puts the found set into the file as the level's points where the
  // level has none, or points that lose or use more stakes; points that already win with the
  // fewest stakes stay. Exit 0 when every level has a proven minimum.
  static int Solve(const std::vector<std::string>& args, std::ostream& out);

  // `show FILE [ID] [--solve]`: each level (or level ID) as text with its points marked, or with
  // --solve the solver's smallest set, the legend, and how the run with those stakes ends.
  static int Show(const std::vector<std::string>& args, std::ostream& out);

  // `report [--plot FILE.png] [--threads N] [--max-nodes N] [FILE...]`: the difficulty table of a
  // level set (the built-in tables when no file is named), one line a level: its fewest stakes,
  // the distinct winning sets of that many, the runs that proved the minimum, its allowance, slack
  // and difficulty; then the set's rules: points minimal, the difficulty curve and no
  // near-duplicates. Exit 1 on any breach; --plot also draws the curve (LevelPlot).
  static int Report(const std::vector<std::string>& args, std::ostream& out);

  // For the checker, about a level whose points win: "level 5 points minimal: 4 stakes",
  // "level 37 points not minimal: 3 stakes where 2 win: (9, 15) (14, 8)", or "level 9 minimality
  // unknown: ..." when the search gives up.
  static std::string MinimalityLine(const LevelConfig& level, const std::vector<ElementDetailConfig>& kinds);

  // The usage lines of the commands.
  static const char* Usage();
};
