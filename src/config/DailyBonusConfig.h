#pragma once
#include <string>

#include "config/ConfigTypes.h"

// One day of the daily bonus calendar.
struct DailyBonusConfig {
  int id = 0;  // day number
  ItemType type = ItemType::NONE;
  int count = 0;
  int extra = 0;  // skin id for a skin reward
  std::string image;
};
