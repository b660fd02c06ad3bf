/*
 * Loads the design tables from the configured source into memory and answers lookups on them.
 * Reload empties everything, then LoadTable reads and parses one table at a time, collecting
 * faults in loadErrors. Levels and skins are found by position, counting from 1, while elements,
 * states and items are found by a search for the first match. The pointers and references handed
 * out lead into the stored tables, so a Reload makes earlier pointers to table entries invalid.
 */
#include "config/ConfigMan.h"

#include <algorithm>
#include <cctype>

#include "config/ConfigJson.h"
#include "runtime/Log.h"

#ifndef CORVALE_SERVER_TYPE
// Used when the build does not define the macro; its number is cast straight to ServerType.
#define CORVALE_SERVER_TYPE 0
#endif

ServerType ConfigMan::BuildServerType() { return static_cast<ServerType>(CORVALE_SERVER_TYPE); }

// Reads and parses one table. On failure out keeps what it held, which in Reload is an empty
// table, and the logged line is also kept in loadErrors.
template <typename T>
bool ConfigMan::LoadTable(const std::string& path, T& out) {
  auto fail = [&](const std::string& line) {
    rt::LogError(line);
    loadErrors.push_back(line);
    return false;
  };
  // A source without a read function counts as a table that was not found.
  std::optional<ConfigText> text = source.read ? source.read(path) : std::nullopt;
  if (!text) return fail("config table " + path + " not found in " + source.where);
  std::string error;
  if (!ParseConfigTable(text->text, out, error)) return fail("config table " + text->file + ": " + error);
  return true;
}

bool ConfigMan::Reload() {
  loadErrors.clear();
  levelConfigs.clear();
  levelGroupConfigs.clear();
  levelGroupFullConfigs.clear();
  wormDetailConfigs.clear();
  brickStateConfigs.clear();
  skinConfigs.clear();
  skin2Configs.clear();
  skin3Configs.clear();
  dailyBonusList.clear();
  itemConfigs.clear();
  storeConfigList.clear();
  itemStoreConfigs.clear();
  serverConfig = ServerConfig{};

  bool ok = true;
  // Levels: both files make one list; lookups are by position.
  std::vector<LevelConfig> second;
  // &= does not short-circuit, so the later tables are loaded even after one has failed.
  ok &= LoadTable(LEVEL_CONFIG, levelConfigs);
  ok &= LoadTable(LEVEL_CONFIG_2, second);
  levelConfigs.insert(levelConfigs.end(), second.begin(), second.end());
  for (size_t i = 0; i < levelConfigs.size(); ++i) {
    // The entry at index 4 should have id 5. Only the first mismatch is logged, as one gap shifts
    // all that follow, and it does not make Reload return false.
    if (levelConfigs[i].id != static_cast<int>(i) + 1) {
      rt::LogWarn("config: level at position " + std::to_string(i + 1) + " has id " +
                  std::to_string(levelConfigs[i].id) + "; levels are looked up by position");
      break;
    }
  }

  // Groups: own list, and the full list that continues with the default levels past its end.
  for (const std::string& name : levelGroupNames) {
    std::string upper = name;
    // A group named "abc" reads Config/LevelConfigs_ABC, but the maps keep the name as written.
    // The unsigned char matters because toupper is undefined for negative values.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    std::vector<LevelConfig> own;
    ok &= LoadTable(LEVEL_CONFIG + "_" + upper, own);
    std::vector<LevelConfig> full = own;
    // With 3 own levels and 10 default ones, the full list holds own levels 1 to 3, then default
    // levels 4 to 10. The check keeps the start of the range from passing its end.
    if (own.size() < levelConfigs.size())
      full.insert(full.end(), levelConfigs.begin() + own.size(), levelConfigs.end());
    // Moved only now, after full has been copied from it.
    levelGroupConfigs[name] = std::move(own);
    levelGroupFullConfigs[name] = std::move(full);
  }

  ok &= LoadTable(SKIN_CONFIGS, skinConfigs);
  ok &= LoadTable(SKIN2_CONFIGS, skin2Configs);
  ok &= LoadTable(STORE_CONFIGS, storeConfigList);
  ok &= LoadTable(SERVER_CONFIGS, serverConfig);
  ok &= LoadTable(DAILY_BONUS_CONFIGS, dailyBonusList);
  ok &= LoadTable(WORM_DETAIL_CONFIGS, wormDetailConfigs);
  ok &= LoadTable(STATE_STATE_CONFIGS, brickStateConfigs);
  ok &= LoadTable(ITEM_CONFIGS, itemConfigs);
  ok &= LoadTable(ITEM_STORE_CONFIGS, itemStoreConfigs);
  return ok;
}

std::vector<LevelConfig>& ConfigMan::GetLevelConfigs(const std::string& group) {
  auto it = levelGroupConfigs.find(group);
  // An unknown group gets the default levels themselves, not a copy, so changes made through the
  // reference reach them.
  return it == levelGroupConfigs.end() ? levelConfigs : it->second;
}

std::vector<LevelConfig>& ConfigMan::GetFullLevelConfigs(const std::string& group) {
  auto it = levelGroupFullConfigs.find(group);
  return it == levelGroupFullConfigs.end() ? levelConfigs : it->second;
}

LevelConfig* ConfigMan::GetLevelConfig(int id, const std::string& group) {
  auto& list = GetFullLevelConfigs(group);
  // Ids start at 1, so id 1 is index 0; zero, negative or too large ids give nullptr.
  if (id < 1 || id > static_cast<int>(list.size())) return nullptr;
  return &list[id - 1];
}

// The id written in the last level, which equals the number of levels only while ids follow
// positions.
int ConfigMan::GetMaxLevel() { return levelConfigs.empty() ? 0 : levelConfigs.back().id; }

// Replaces the level with the same id in the group's own list, or appends it.
void ConfigMan::SetLevelConfig(const LevelConfig& c, const std::string& group) {
  auto& list = GetLevelConfigs(group);
  for (auto& level : list) {
    if (level.id == c.id) {
      level = c;
      return;
    }
  }
  list.push_back(c);
  // An appended level loses its given id: id 50 added to a list of 10 is stored as 11, to match
  // its position. The append can also move the list in memory and invalidate pointers into it.
  list.back().id = static_cast<int>(list.size());
}

ElementDetailConfig* ConfigMan::GetElementDetailConfig(int id) {
  for (auto& d : wormDetailConfigs)
    if (d.id == id) return &d;
  return nullptr;
}

ElementDetailConfig* ConfigMan::GetElementDetailConfig(WormType type) {
  // Several elements may share a type; the first in table order wins.
  for (auto& d : wormDetailConfigs)
    if (d.type == type) return &d;
  return nullptr;
}

std::vector<ElementDetailConfig*> ConfigMan::GetProductionElementDetails() {
  std::vector<ElementDetailConfig*> out;
  for (auto& d : wormDetailConfigs)
    if (d.production) out.push_back(&d);
  return out;
}

BrickStateConfig* ConfigMan::GetBrickStateConfig(int id) {
  for (auto& s : brickStateConfigs)
    if (s.id == id) return &s;
  return nullptr;
}

BrickStateConfig* ConfigMan::GetMaxStateConfig() {
  // The last row of the table, whatever its id; the ids are not compared.
  return brickStateConfigs.empty() ? nullptr : &brickStateConfigs.back();
}

std::vector<SkinConfig>& ConfigMan::GetSkinConfigs(ItemType itemType) {
  if (itemType == ItemType::WALL_SKIN) return skin3Configs;
  if (itemType == ItemType::EGG_SKIN) return skin2Configs;
  // Any type other than the two above gets this list.
  return skinConfigs;
}

SkinConfig* ConfigMan::GetSkinConfig(int id, ItemType itemType) {
  auto& list = GetSkinConfigs(itemType);
  // The id is a position here too; the id field of the skin is not looked at.
  if (id < 1 || id > static_cast<int>(list.size())) return nullptr;
  return &list[id - 1];
}

PropConfig* ConfigMan::GetPropItemConfig(ItemType type) {
  for (auto& p : itemConfigs)
    if (p.type == type) return &p;
  return nullptr;
}

std::vector<StoreConfig>& ConfigMan::GetStoreItemConfigList() { return itemStoreConfigs; }

// The group has no effect: every group gets the same Diamonds entries, in table order.
std::vector<StoreConfig*> ConfigMan::GetDiamondsConfigList(const std::string& /*group*/) {
  std::vector<StoreConfig*> out;
  for (auto& s : storeConfigList)
    if (s.type == StoreType::Diamonds) out.push_back(&s);
  return out;
}

ServerHttpConfig* ConfigMan::GetServerHttpConfig() { return GetServerHttpConfig(BuildServerType()); }

ServerHttpConfig* ConfigMan::GetServerHttpConfig(ServerType type) {
  switch (type) {
    case ServerType::Release: return &serverConfig.release;
    case ServerType::Debug: return &serverConfig.debug;
    case ServerType::Local: return &serverConfig.local;
    case ServerType::LocalProd: return &serverConfig.localprod;
  }
  // Reached only by a number outside the four cases, which a build setting could supply through
  // the cast.
  return &serverConfig.release;
}
