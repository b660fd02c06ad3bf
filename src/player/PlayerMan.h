#pragma once
#include <any>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "config/ConfigTypes.h"
#include "player/PlayerInfo.h"
#include "shell/PersistentSingleton.h"

class TokenCipher;

// A/B test kinds; a kind without a stored group reads as group "a".
enum class ABTestType : int { Level = 1, AdsInterval = 2, Ink = 3 };

// Owner of the player record. Every change rewrites the whole record in storage before it
// returns. The record is loaded by InitData at start-up, or by the first operation that needs it.
class PlayerMan : public PersistentSingleton<PlayerMan> {
 public:
  static inline std::string PLAYER_KEY = "tarnwell_player_key";

  bool inited = false;
  PlayerInfo player;

  PlayerMan();
  ~PlayerMan() override;

  // Loading and saving.
  void InitData();
  void FlushToStorage();
  // A new player's record, created now.
  static PlayerInfo CreateDefault();
  // Fills in what a stored record may lack; see the .cpp for the rules.
  static void FixPlayer(PlayerInfo& info);

  // Level progress.
  int GetLevel() const;
  void SetLevel(int level);
  void UpdateLevelCount(int level);
  int GetLevelStarCount(int level) const;
  void AddSkipLevel(int level);
  void RemoveSkipLevel(int level);
  bool IsSkippedLevel(int level) const;

  // Diamonds. Never refuses: callers check the balance before spending.
  int GetDiamonds() const;
  void AddDiamonds(int diamonds, const std::string& reason = "", const std::string& buyItemName = "",
                   int buyItemCount = 0, bool hasAudio = false);

  // Items.
  int GetItemCount(ItemType type) const;
  bool UseItem(ItemType type);
  void AddItem(ItemType type, int count);
  // Per-level item flags (HINT, STEP_BACK); challenge levels are keyed by id + 1000.
  bool IsItemUse(ItemType type, bool isChallenge, int levelId) const;
  void SetItemUse(ItemType type, bool isChallenge, int levelId, bool inUse);

  // Skins.
  bool HasSkin(int id, ItemType itemType) const;
  void SetClaimedSkin(int id, ItemType itemType);
  int GetCurrentSkinId(ItemType itemType) const;
  void SetCurrentSkinId(int id, ItemType itemType, bool notify);
  void SetTrySkinId(int skinId, ItemType type);
  int GetTrySkinId(ItemType type) const;

  // A/B groups.
  std::string GetGroup(ABTestType type) const;
  std::string GetRealGroup(ABTestType type) const;
  void SetGroup(ABTestType type, const std::string& group);

  // Account.
  std::string GetPlayerName() const;
  void UpdatePlayerName(const std::string& playerName, const std::string& email, const std::string& fbId,
                        const std::string& token);
  void ClaimBindFBReward();

  // Challenge levels.
  void SetPlayedChallenge(int id);
  bool IsPlayedChallenge(int id) const;

  // Counters and flags.
  void AddInterstitialAdCount();
  void AddRewardedAdCount();
  void SetRated();

 private:
  void Ensure() const;
  void Raise(const char* eventName, const std::any& data = {});
  // Keeps an unusable stored text under a key of its own; false when it could not be written.
  bool KeepAside(const std::string& kind, const std::string& text);
  std::optional<std::string> SealedToken();
  TokenCipher& Cipher();

  std::unique_ptr<TokenCipher> cipher_;
  // The last token sealed, and its sealed text, so an unchanged token is not sealed again.
  std::optional<std::string> sealedPlain_;
  std::string sealedText_;
  // A stored text that must be kept aside before the record may be written over it.
  std::optional<std::pair<std::string, std::string>> pendingAside_;
};
