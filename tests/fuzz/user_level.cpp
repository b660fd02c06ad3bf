// A player-made level as the game server stores it, read as the game reads it, then played in the
// game scene with its author's winning stakes.
#include "FuzzWorld.h"
#include "board/LevelRunner.h"
#include "flow/ServerLevelConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool opened = (fuzz::OpenWorld(), true);
  (void)opened;
  ServerLevelConfig record;
  record._id = 1;
  record.content = fuzz::Text(data, size);
  LevelConfig level = record.CreateLevelConfig();
  const std::vector<BrickPos> hints = record.Hints();
  level.points = hints;
  level.woodCount = static_cast<int>(hints.size());
  LevelRunner::Run(level, hints);
  return 0;
}
