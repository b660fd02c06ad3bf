#pragma once
#include <any>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/ConfigTypes.h"
#include "player/PlayerInfo.h"
#include "runtime/PersistentSingleton.h"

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

  // While storage refuses the record, how often it is tried again (game time).
  static constexpr double kRetrySeconds = 5;

  // Loading and saving. A record that storage refuses stays in memory and is written at the next
  // change, every kRetrySeconds, and at quit; the player is told once per spell of failures.
  // Answers RunningGame for the services below: level, diamonds, ad counts, rated.
  void SingletonInit() override;
  void InitData();
  void FlushToStorage();
  bool HasUnsavedChanges() const { return unsaved_; }
  // A new player's record, created now.
  static PlayerInfo CreateDefault();
  // Fills in what a stored record may lack; see the .cpp for the rules.
  static void FixPlayer(PlayerInfo& info);
  // Raises numbers below their floor (level 1; diamonds, ad counters and per-kind or per-level
  // counts 0); one line per repair, naming the field. A level past the last one is kept.
  static std::vector<std::string> FixRanges(PlayerInfo& info);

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
  void OnDestroy() override;
  void Ensure() const;
  // The set-aside (if one is pending) and the record; false when storage refused either.
  bool WriteRecord();
  void OnWriteRefused();
  void RetryLater();
  void Raise(const char* eventName, const std::any& data = {});
  // PLAYER_KEY.kind.<now in ms>, the name under which a stored value found unusable now is kept.
  static std::string AsideKey(const std::string& kind);
  // Copies the stored value, whatever its type, to `key` (or key-N when taken); false when not written.
  bool KeepAside(const std::string& key);
  std::optional<std::string> SealedToken();
  TokenCipher& Cipher();

  std::unique_ptr<TokenCipher> cipher_;
  // The last token sealed, and its sealed text, so an unchanged token is not sealed again.
  std::optional<std::string> sealedPlain_;
  std::string sealedText_;
  // Where the stored value must be kept before the record may be written over it.
  std::optional<std::string> pendingAside_;
  // The record in memory is newer than the stored one: storage refused the last write.
  bool unsaved_ = false;
  rt::TimerId retryTimer_ = 0;
};
