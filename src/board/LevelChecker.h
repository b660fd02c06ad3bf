#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "config/LevelConfig.h"

// Checks every level of a table: its data with the rules' level validator (board size, known
// element kinds, whole footprints and solution stakes on the board, an allowance that covers the
// solution), then plays it on the rules back end (through LevelRunner): with its solution stakes
// it must win, with no stakes it must lose. Element kinds come from ConfigMan as loaded.
class LevelChecker {
 public:
  // The faults of one level; empty when it is sound. `position` (from 1) is the level's place in
  // the combined built-in list, whose lookups are positional; 0 skips that check.
  static std::vector<std::string> Check(const LevelConfig& level, int position = 0);

  // Checks the levels in order, writing "level N ok" or "level N FAILED: ..." per level (after
  // "ok" a note whether its points are minimal, LevelCommands::MinimalityLine) and the closing
  // tally "P passed, F failed". Returns the number of failed levels.
  static int CheckLevels(const std::vector<LevelConfig>& levels, bool positional, std::ostream& out);
  // The built-in tables as ConfigMan holds them. Returns the exit code: 0 when all passed.
  static int CheckBuiltIn(std::ostream& out);
  // Level tables read from files (JSON arrays of levels). A file that cannot be read or parsed
  // (a folder, bad JSON, a field of the wrong type) counts as one failure; a level that lacks one
  // of its fields fails without being played. Returns the exit code.
  static int CheckFiles(const std::vector<std::string>& files, std::ostream& out);

  // `levels check [FILE...]`: loads the tables and checks the files, or the built-in tables when
  // none are given. Runs on a scratch store so that no player's progress is touched; the scratch
  // folder is removed however the check ends.
  static int Command(const std::vector<std::string>& files, std::ostream& out);
};
