#pragma once
#include <span>
#include <string>

#include "config/ConfigTypes.h"
#include "config/SkinConfig.h"
#include "player/RewardPossibility.h"

// The economy's random draws and item names, shared by the result dialogs, the spin and the skin
// screens (GameMan offers the same under its own names). Draws use the one random source.
struct RewardDraws {
  // Diamonds a random skin unlock costs.
  static constexpr int kRandomUnlockDiamonds = 200;

  // Weighted draw: a row by its percent, then a uniform value in its range; 0 for an empty table.
  static int GetRandomCfg(PossibilityTable possibilityCfg);
  static int GetPassWinMulti() { return GetRandomCfg(RewardPossibility::MultiClaimPossibility); }
  static int GetDiamondsMulti() { return GetRandomCfg(RewardPossibility::MultiDiamondsPossibility); }
  static int GetRandomUnlockDiamonds(ItemType) { return kRandomUnlockDiamonds; }

  // A record of the list the player does not own (its itemType set), or null when every drawable
  // skin is owned; Reward skins are never drawn.
  static SkinConfig* GetRandomSkinCfg(std::span<SkinConfig> skinList, ItemType itemType);
  // Sheep skins three times in five, else wolf skins; the other kind when one is all owned.
  static SkinConfig* GetRandomSkinsConfig();
  static bool IsSkinAllUnlocked(std::span<const SkinConfig> skinList, ItemType itemType);
  static std::string GetItemName(ItemType type);
  static std::string GetItemAtlasName(ItemType) { return "SkinsUI"; }
};
