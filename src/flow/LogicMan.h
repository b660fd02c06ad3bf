#pragma once
#include "runtime/PersistentSingleton.h"

// The one-time data load of an app run.
class LogicMan : public PersistentSingleton<LogicMan> {
 public:
  bool started = false;

  // Loads the design tables, then the player record, then the store; once per run. False when
  // the tables did not all load (the game carries on with what it has).
  bool StartGame();
};
