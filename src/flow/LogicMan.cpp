/*
 * Loads the game's data on the first call; later calls skip the work and return true.
 */
#include "flow/LogicMan.h"

#include "config/ConfigMan.h"
#include "player/PlayerMan.h"
#include "player/StoreMan.h"

bool LogicMan::StartGame() {
  if (started) return true;
  started = true;
  bool ok = ConfigMan::Instance()->Reload();
  PlayerMan::Instance()->InitData();
  StoreMan::Instance()->Init();
  return ok;
}
