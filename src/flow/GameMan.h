#pragma once
#include <functional>
#include <span>
#include <string>

#include "config/ConfigTypes.h"
#include "config/LevelConfig.h"
#include "config/SkinConfig.h"
#include "flow/LevelType.h"
#include "flow/ServerLevelConfig.h"
#include "player/RewardPossibility.h"
#include "runtime/PersistentSingleton.h"

#ifndef CORVALE_SERVER_URL
#define CORVALE_SERVER_URL "http://127.0.0.1:8080"
#endif

// Game flow: which built-in level is played next, how a result is booked in the player record
// and analytics, and the small services the result and skin screens share. Nothing here is
// stored; every field starts afresh with the process.
class GameMan : public PersistentSingleton<GameMan> {
 public:
  // Storage key (text) of the level-saving service's base address; CORVALE_SERVER_URL otherwise.
  static constexpr const char* kServerUrlKey = "SERVER_URL";
  static constexpr const char* kDefaultServerUrl = CORVALE_SERVER_URL;

  // Id of the built-in level the game scene loads next.
  int currentLevel = 1;
  // The level being played or last played; id 0 until the game scene or TryLevel sets one.
  LevelConfig levelConfig;
  // A designer try: the game scene plays levelConfig as it is. Never cleared while the process lives.
  bool tryLevel = false;
  // The level table the design tool saves.
  std::string editorGroup;
  bool showedRate = false;
  bool showedNetwork = false;
  // The challenge tab shown last; the lobby reopens on it.
  LevelType lastLevelType = LevelType::Recommend;
  // Base address of the design tool's level-saving service, used when storage holds no
  // kServerUrlKey text.
  std::string SERVER_URL = kDefaultServerUrl;

  // Level flow.
  void TryLevel(const LevelConfig& c);
  bool IsChallenge() const;
  // Won the level that is the player's progress level.
  void GameWin();
  // Won a built-in level below the progress level.
  void GameWinWithReplay();
  void GameWinWithChallenge(const ServerLevelConfig& c);
  void GameOver();
  // Restart pressed in the game scene.
  void OnRefresh();
  // Skip after a rewarded video; goes on to the next level.
  void SkipLevel();
  void EnterNextLevel();

  // A/B groups from remote configuration, and the interstitial interval they give.
  void RegisterRemoteConfig();
  void FlushGroup();
  int GetAdsInterval() const;

  // Weighted draws: a row by its percent, then a uniform value in its range.
  int GetRandomCfg(PossibilityTable possibilityCfg) const;
  int GetPassWinMulti() const;
  int GetDiamondsMulti() const;
  int GetRandomUnlockDiamonds(ItemType type) const;

  // Skins. Draws return a record of the given list (its itemType set), or null when every
  // drawable skin is owned; Reward skins are never drawn.
  bool ShowNewSkin(int levelId, std::function<void()> end);
  SkinConfig* GetRandomSkinsConfig();
  SkinConfig* GetRandomSkinCfg(std::span<SkinConfig> skinList, ItemType itemType);
  SkinConfig* GetRandomSkinConfig();
  bool IsSkinAllUnlocked(std::span<const SkinConfig> skinList, ItemType itemType) const;
  std::string GetItemName(ItemType type) const;
  std::string GetItemAtlasName(ItemType type) const;

  // The in-app review, on the second win since the app started.
  void ShowRate();

  // Design tool.
  void SaveLevelConfig(const LevelConfig& levelConfig);
  // The editorGroup table as one JSON array.
  std::string GetLevelConfigs();
  // The text with every invalid UTF-8 sequence (stray or surrogate bytes) replaced by U+FFFD.
  static std::string UTF8String(const std::string& input);

 private:
  void Track(const char* name, int id) const;

  int successCount = 0;
};
