#pragma once
#include "FreshWorld.h"
#include "config/ConfigMan.h"
#include "player/PlayerMan.h"
#include "runtime/Localization.h"

// A FreshWorld in English on a plain scene with a canvas, with the shipped tables and a new player.
struct PlayerWorld : FreshWorld {
  bool Open() {
    if (!FreshWorld::Open()) return false;
    rt::Localization::Load("en");
    LoadCanvasScene("Plain");
    ConfigMan::Instance()->Reload();
    PlayerMan::Instance()->InitData();
    return true;
  }
};
