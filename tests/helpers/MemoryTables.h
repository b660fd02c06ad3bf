#pragma once
#include <map>
#include <string>

#include "ElementIds.h"
#include "config/ConfigMan.h"
#include "config/ConfigSource.h"

// Loads the config tables from memory in place of the shipped files: every table empty but the
// ones given. Whether they loaded.
inline bool UseMemoryTables(const std::map<std::string, std::string>& own) {
  std::map<std::string, std::string> tables = {
      {ConfigMan::LEVEL_CONFIG, "[]"},   {ConfigMan::LEVEL_CONFIG_2, "[]"},      {ConfigMan::WORM_DETAIL_CONFIGS, "[]"},
      {ConfigMan::SKIN_CONFIGS, "[]"},   {ConfigMan::SKIN2_CONFIGS, "[]"},       {ConfigMan::STORE_CONFIGS, "[]"},
      {ConfigMan::SERVER_CONFIGS, "{}"}, {ConfigMan::DAILY_BONUS_CONFIGS, "[]"}, {ConfigMan::STATE_STATE_CONFIGS, "[]"},
      {ConfigMan::ITEM_CONFIGS, "[]"},   {ConfigMan::ITEM_STORE_CONFIGS, "[]"},
  };
  for (const auto& [name, text] : own) tables[name] = text;
  ConfigMan* cm = ConfigMan::Instance();
  cm->SetSource(ConfigSource::Memory(tables));
  return cm->Reload();
}

// A level table of ids 1 to `count`: square boards of one sheep.
inline std::string OneSheepLevels(int count, int size) {
  const std::string side = std::to_string(size);
  const std::string sheep = std::to_string(elements::kSheep);
  std::string levels = "[";
  for (int i = 1; i <= count; ++i)
    levels += (i > 1 ? "," : "") + std::string(R"({"id": )") + std::to_string(i) + R"(, "width": )" + side +
              R"(, "height": )" + side + R"(, "woodCount": 1, "bricks": [{"x": 1, "y": 1, "id": )" + sheep + "}]}";
  return levels + "]";
}
