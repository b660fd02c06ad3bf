#pragma once
#include <string>

#include "config/ConfigTypes.h"

// One shop entry.
struct StoreConfig {
  int id = 0;
  StoreType type = StoreType::None;
  int count = 0;      // diamonds or items given
  float price = 0;    // diamonds; 0 or less: free for a rewarded video
  std::string image;  // sprite of the "UI" atlas
  bool popular = false;
  std::string name;
};
