#include "shell/LogicMan.h"

#include "config/ConfigMan.h"

bool LogicMan::StartGame() {
  if (started) return true;
  started = true;
  bool ok = ConfigMan::Instance()->Reload();
  // Next in this order: the player record's initial load, then the store's initialisation.
  return ok;
}
