// A level table as `levels check FILE` reads it: parsed, then each level checked and played.
#include "FuzzWorld.h"
#include "board/LevelChecker.h"
#include "config/ConfigJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool opened = (fuzz::OpenWorld(), true);
  (void)opened;
  std::vector<LevelConfig> levels;
  std::string error;
  if (!ParseConfigTable(fuzz::Text(data, size), levels, error)) return 0;
  // Each level is two full runs; a few are enough to reach every path.
  if (levels.size() > 4) levels.resize(4);
  for (const LevelConfig& level : levels) LevelChecker::Check(level);
  return 0;
}
