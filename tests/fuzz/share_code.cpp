// A level share code as a player pastes it: any text. A code that decodes must encode back to
// itself and, when the level is one the game can lay out, play to its end.
#include <cstdlib>

#include "FuzzWorld.h"
#include "board/LevelRunner.h"
#include "config/ConfigMan.h"
#include "flow/ShareCode.h"
#include "rules/LevelValidator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool opened = (fuzz::OpenWorld(), true);
  (void)opened;
  ShareCode::Fault fault = ShareCode::Fault::None;
  std::optional<LevelStorageData> level = ShareCode::Decode(fuzz::Text(data, size), &fault);
  if (!level) {
    if (fault == ShareCode::Fault::None || ShareCode::Message(fault).empty()) std::abort();
    return 0;
  }
  ShareCode::Fault again = ShareCode::Fault::Damaged;
  if (ShareCode::Decode(ShareCode::Encode(*level), &again) != level) std::abort();
  LevelConfig config = level->ToLevel(1);
  config.woodCount = static_cast<int>(level->hints.size());
  static const rules::KindTable kinds(ConfigMan::Instance()->wormDetailConfigs);
  if (rules::ValidateLevel(config, kinds).empty()) LevelRunner::Run(config, level->HintCells());
  return 0;
}
