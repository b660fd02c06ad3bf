#pragma once
#include <map>
#include <string>
#include <vector>

#include "config/BrickStateConfig.h"
#include "config/ConfigSource.h"
#include "config/ConfigTypes.h"
#include "config/DailyBonusConfig.h"
#include "config/ElementDetailConfig.h"
#include "config/GamePrefix.h"
#include "config/ItemConfig.h"
#include "config/LevelConfig.h"
#include "config/ServerConfig.h"
#include "config/SkinConfig.h"
#include "config/StoreConfig.h"
#include "runtime/PersistentSingleton.h"

// The game's design data: loaded once by Reload, then read-only (except SetLevelConfig).
// Lookups return pointers into the stored tables; nullptr means none.
class ConfigMan : public PersistentSingleton<ConfigMan> {
 public:
  static inline const std::string LEVEL_CONFIG = "Config/LevelConfigs";
  static inline const std::string LEVEL_CONFIG_2 = "Config/LevelConfigs_2";
  static inline const std::string WORM_DETAIL_CONFIGS = "Config/WormConfigs";
  static inline const std::string STATE_STATE_CONFIGS = "Config/StateConfigs";
  static inline const std::string SKIN_CONFIGS = "Config/SkinConfigs";
  static inline const std::string SKIN2_CONFIGS = "Config/Skin2Configs";
  static inline const std::string DAILY_BONUS_CONFIGS = "Config/DailyBonusConfigs";
  static inline const std::string ITEM_CONFIGS = "Config/ItemConfigs";
  static inline const std::string STORE_CONFIGS = "Config/StoreConfigs";
  static inline const std::string ITEM_STORE_CONFIGS = "Config/StoreItemConfigs";
  static inline const std::string SERVER_CONFIGS = "Config/ServerConfigs";

  // The endpoint this build talks to (CORVALE_SERVER_TYPE; Release unless the build says otherwise).
  static ServerType BuildServerType();

  // Loads every table, in a fixed order. A missing or broken table is logged (one line naming the
  // file and the fault) and left empty; the others still load. False when any table failed.
  bool Reload();
  // Where Reload reads from; the shipped resources unless set.
  void SetSource(ConfigSource s) { source = std::move(s); }

  std::vector<LevelConfig>& GetLevelConfigs(const std::string& group);
  std::vector<LevelConfig>& GetFullLevelConfigs(const std::string& group);
  LevelConfig* GetLevelConfig(int id, const std::string& group);
  int GetMaxLevel();
  void SetLevelConfig(const LevelConfig& c, const std::string& group);

  ElementDetailConfig* GetElementDetailConfig(int id);
  ElementDetailConfig* GetElementDetailConfig(WormType type);
  std::vector<ElementDetailConfig*> GetProductionElementDetails();

  BrickStateConfig* GetBrickStateConfig(int id);
  BrickStateConfig* GetMaxStateConfig();

  std::vector<SkinConfig>& GetSkinConfigs(ItemType itemType);
  SkinConfig* GetSkinConfig(int id, ItemType itemType);

  PropConfig* GetPropItemConfig(ItemType type);

  std::vector<StoreConfig>& GetStoreItemConfigList();
  std::vector<StoreConfig*> GetDiamondsConfigList(const std::string& group);

  ServerHttpConfig* GetServerHttpConfig();
  ServerHttpConfig* GetServerHttpConfig(ServerType type);

  // Tables.
  std::vector<LevelConfig> levelConfigs;
  std::map<std::string, std::vector<LevelConfig>> levelGroupConfigs;
  std::map<std::string, std::vector<LevelConfig>> levelGroupFullConfigs;
  std::vector<ElementDetailConfig> wormDetailConfigs;
  std::vector<BrickStateConfig> brickStateConfigs;
  std::vector<SkinConfig> skinConfigs;   // sheep
  std::vector<SkinConfig> skin2Configs;  // wolves
  std::vector<SkinConfig> skin3Configs;  // walls; no table fills it
  std::vector<DailyBonusConfig> dailyBonusList;
  std::vector<PropConfig> itemConfigs;
  std::vector<StoreConfig> storeConfigList;
  std::vector<StoreConfig> itemStoreConfigs;
  ServerConfig serverConfig;

  // Level groups with their own level table (LevelConfigs_<NAME>); none are configured.
  std::vector<std::string> levelGroupNames;

  ConfigSource source = ConfigSource::Resources(kGamePrefix);
  // The lines the last Reload logged, one per failed table.
  std::vector<std::string> loadErrors;

 private:
  template <typename T>
  bool LoadTable(const std::string& path, T& out);
};
