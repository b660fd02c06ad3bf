#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/ConfigTypes.h"

// The persisted player record. Fields are declared in the order of the stored text. An empty
// optional is an absent text, map or list (null when stored). The initialisers are the record's
// construction defaults, which fields missing from a stored text keep; a new player's values come
// from PlayerMan::CreateDefault.
struct PlayerInfo {
  using IntBoolMap = std::map<int, bool>;
  using IntIntMap = std::map<int, int32_t>;

  int32_t level = 1;
  int32_t diamonds = 100;
  int32_t interstitialAdCount = 0;
  int32_t rewardedAdCount = 0;
  int64_t createDt = 0;
  int32_t currentKeyCount = 0;
  std::optional<IntBoolMap> keyCollectedMap;
  std::optional<std::map<ItemType, int32_t>> itemMap;
  int32_t randomSkinCount = 0;
  int32_t randomSkin2Count = 0;
  bool skinGuided = false;
  int32_t lastWheelTime = 0;
  std::optional<std::map<ItemType, IntBoolMap>> allSkinMap;
  std::optional<std::map<ItemType, std::map<int, int64_t>>> skinTimeMap;
  std::optional<std::map<ItemType, int32_t>> currentSkinMap;
  std::optional<IntIntMap> levelCountMap;
  std::optional<IntIntMap> starCountMap;
  bool clickedSkin = false;
  bool clickedEggSkin = false;
  std::optional<std::map<int, std::string>> abTest;
  bool rated = false;
  std::optional<std::string> playerName;
  std::optional<std::string> playerEmail;
  int32_t playerId = 0;
  std::optional<std::string> token;
  std::optional<std::string> fbId;
  std::optional<IntBoolMap> likedMap;
  std::optional<std::vector<int32_t>> playedChallengeList;
  bool clamedBindFBReward = false;
  bool darkMode = false;
  std::optional<std::map<ItemType, IntBoolMap>> itemUseDict;
  bool clickedBalloonSkin = false;
  int32_t lastClaimDailyBonusId = 0;
  int64_t lastClaimDailyBonusTime = 0;
  std::optional<IntIntMap> levelStarMap;
  int32_t energyCount = -1;
  int64_t unlimitedEnergyEndTime = 0;
  int64_t lastAddEnergyTime = 0;
  int32_t starCount = 0;
  std::optional<std::map<ItemType, int32_t>> trySkinDict;
  std::optional<std::vector<int32_t>> skipLevels;

  // The stored text: one line of JSON, fields in declaration order, ItemType keys by member name,
  // int keys as decimal texts. The token is written as it stands in the record.
  std::string ToJson() const;

  struct ParseResult;
  // Reads a stored text; what parses is kept, the rest keeps the construction defaults.
  static ParseResult FromJson(std::string_view text);

  bool operator==(const PlayerInfo&) const = default;
};

struct PlayerInfo::ParseResult {
  // Empty when the text is not a JSON object at all; `error` then says why, without the text.
  std::optional<PlayerInfo> info;
  std::string error;
  // One line per value that could not be taken in (wrong type, bad key, unknown field); the
  // field keeps its construction default. Only where and what kind, never the value itself.
  std::vector<std::string> problems;
  // True when a problem dropped a value that the text did carry (not merely a null).
  bool lossy = false;
};

// "HINT", "STEP_BACK" ...; the decimal value for a number that is no member.
std::string ItemTypeName(ItemType type);
// A member name, or a decimal value as a number that is no member is written.
std::optional<ItemType> ItemTypeFromName(std::string_view name);
