/*
 * Loads the configuration and then the player data, once; later calls return true immediately.
 */
#include "shell/LogicMan.h"

#include "config/ConfigMan.h"
#include "player/PlayerMan.h"

bool LogicMan::StartGame() {
  if (started) return true;
  started = true;
  bool ok = ConfigMan::Instance()->Reload();
  PlayerMan::Instance()->InitData();
  // The store's initialisation comes next.
  return ok;
}
