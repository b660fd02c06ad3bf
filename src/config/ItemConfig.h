#pragma once
#include <string>

#include "config/ConfigTypes.h"
#include "runtime/Resources.h"

// A reward to show; built in code.
struct ItemConfig {
  ItemType type = ItemType::NONE;
  int count = 0;
  std::string image;
  int extra = 0;
  std::string atlas;  // atlas path below the resource prefix, e.g. "UI"

  const rt::Sprite* GetSprite() const;
};

// One usable item (hint, undo).
struct PropConfig {
  ItemType type = ItemType::NONE;
  std::string image;  // sprite of the "UI" atlas
  int unlockLevel = 0;
  std::string desc;

  const rt::Sprite* GetSprite() const;
};
