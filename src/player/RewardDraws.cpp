/*
 * Draws rewards from percent tables and picks skins the player does not own yet.
 * GetRandomSkinsConfig chooses a kind and leaves the pick to GetRandomSkinCfg, which asks
 * PlayerMan what is owned. Nothing is granted here: the caller must record the result.
 */
#include "player/RewardDraws.h"

#include <random>
#include <vector>

#include "config/ConfigMan.h"
#include "player/PlayerMan.h"
#include "runtime/Log.h"
#include "runtime/Random.h"

namespace {

int UniformInclusive(int lo, int hi) {
  // The distribution requires lo <= hi, so a single-value or reversed range gives `lo`.
  if (hi <= lo) return lo;
  return std::uniform_int_distribution<int>(lo, hi)(rt::Random::Engine());
}

}  // namespace

int RewardDraws::GetRandomCfg(PossibilityTable possibilityCfg) {
  if (possibilityCfg.empty()) {
    rt::LogError("reward draw: a weighted draw over an empty table gives 0");
    return 0;
  }
  const int r = rt::Random::Range(0, 100);
  int sum = 0;
  for (const PossibilityRow& row : possibilityCfg) {
    // The running sum turns percents into bands of r, which is 0 to 99. In MultiClaimPossibility,
    // r = 35 passes 10 and 30 and stops at 60, giving 11 to 13.
    sum += row[2];
    if (r < sum) return UniformInclusive(row[0], row[1]);
  }
  // The percents add up to less than 100.
  return UniformInclusive(possibilityCfg[0][0], possibilityCfg[0][1]);
}

SkinConfig* RewardDraws::GetRandomSkinsConfig() {
  ConfigMan* cm = ConfigMan::Instance();
  std::span<SkinConfig> sheep = cm->GetSkinConfigs(ItemType::SKIN);
  std::span<SkinConfig> wolves = cm->GetSkinConfigs(ItemType::EGG_SKIN);
  const int r = rt::Random::Range(0, 100);
  if (r <= 59) {
    if (SkinConfig* c = GetRandomSkinCfg(sheep, ItemType::SKIN)) return c;
    // Null only when both kinds are used up.
    return GetRandomSkinCfg(wolves, ItemType::EGG_SKIN);
  }
  if (SkinConfig* c = GetRandomSkinCfg(wolves, ItemType::EGG_SKIN)) return c;
  return GetRandomSkinCfg(sheep, ItemType::SKIN);
}

SkinConfig* RewardDraws::GetRandomSkinCfg(std::span<SkinConfig> skinList, ItemType itemType) {
  PlayerMan* pm = PlayerMan::Instance();
  std::vector<SkinConfig*> open;
  for (SkinConfig& s : skinList)
    if (s.type != SkinRewardType::Reward && !pm->HasSkin(s.id, itemType)) open.push_back(&s);
  // Must precede the draw, which needs at least one candidate.
  if (open.empty()) return nullptr;
  SkinConfig* chosen = open[rt::Random::Range(0, static_cast<int>(open.size()))];
  // Written into the caller's list itself, which the returned pointer points into.
  chosen->itemType = itemType;
  return chosen;
}

bool RewardDraws::IsSkinAllUnlocked(std::span<const SkinConfig> skinList, ItemType itemType) {
  PlayerMan* pm = PlayerMan::Instance();
  for (const SkinConfig& s : skinList)
    if (s.type != SkinRewardType::Reward && !pm->HasSkin(s.id, itemType)) return false;
  // Also true for an empty list.
  return true;
}

std::string RewardDraws::GetItemName(ItemType type) {
  switch (type) {
    case ItemType::SKIN: return "Bird";
    case ItemType::EGG_SKIN: return "Egg";
    case ItemType::WALL_SKIN: return "Wall";
    default: return "None";
  }
}
