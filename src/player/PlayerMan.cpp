/*
 * Keeps the player record in memory, answers reads from it and saves it after changes. Each
 * operation first runs Ensure, which loads the record if nothing has yet; a mutator then edits
 * `player`, calls FlushToStorage and, where listeners need to know, raises an event last. Loading
 * parses the text, opens the sealed token, fills gaps and lifts numbers to their floors, in that
 * order. A stored value that was unreadable or had to be changed is named in pendingAside_ and
 * must be copied before it is overwritten. A refused write sets unsaved_, and a timer, later
 * changes and OnDestroy try again.
 */
#include "player/PlayerMan.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>

#include "player/TokenCipher.h"
#include "runtime/Engine.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "runtime/Storage.h"
#include "runtime/UIGraphic.h"
#include "services/AudioPlayer.h"
#include "services/Constant.h"
#include "services/RunningGame.h"
#include "services/TTEventDispatcher.h"
#include "services/TipsComponent.h"
#include "services/Utils.h"

namespace {

constexpr int32_t kNewPlayerStepBacks = 3;
constexpr int32_t kMaxEnergy = 5;
constexpr int64_t kUnlimitedEnergyTimeInSecs = 30000;

// Counters never wrap around.
int32_t AddClamped(int32_t a, int64_t b) {
  // The sum is made in 64 bits, so it is still exact when it is clamped: 2147483647 + 1 stays
  // 2147483647 instead of turning negative.
  int64_t sum = static_cast<int64_t>(a) + b;
  return static_cast<int32_t>(
      std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int ItemUseKey(bool isChallenge, int levelId) {
  // Challenge 7 gets key 1007, level 7 keeps key 7. Adding as unsigned avoids signed overflow,
  // which would be undefined, for ids near the top of the int range.
  return isChallenge ? static_cast<int>(static_cast<uint32_t>(levelId) + 1000u) : levelId;
}

bool HasItemUseMap(ItemType type) { return type == ItemType::HINT || type == ItemType::STEP_BACK; }

// Gives write access to an optional field, creating it empty when absent. The reference holds only
// until the field is reset or the whole record is replaced.
template <typename T>
T& Make(std::optional<T>& field) {
  if (!field) field.emplace();
  return *field;
}

// Reads without creating anything, so an absent map and a missing key both give `def`. The type of
// `def` is taken from the map rather than deduced, which lets callers pass a plain 0.
template <typename M, typename K>
auto ValueOr(const std::optional<M>& map, const K& key, typename M::mapped_type def) {
  if (!map) return def;
  auto it = map->find(key);
  return it == map->end() ? def : it->second;
}

bool Contains(const std::optional<std::vector<int32_t>>& list, int value) {
  return list && std::find(list->begin(), list->end(), value) != list->end();
}

std::map<ItemType, int32_t> NewItemMap() { return {{ItemType::HINT, 1}, {ItemType::STEP_BACK, kNewPlayerStepBacks}}; }
// Skin 1 of each kind is owned from the start, which matches NewCurrentSkinMap, where skin 1 is
// the one in use.
std::map<ItemType, PlayerInfo::IntBoolMap> NewAllSkinMap() {
  return {{ItemType::SKIN, {{1, true}}}, {ItemType::EGG_SKIN, {{1, true}}}, {ItemType::WALL_SKIN, {{1, true}}}};
}
std::map<ItemType, int32_t> NewCurrentSkinMap() {
  return {{ItemType::SKIN, 1}, {ItemType::EGG_SKIN, 1}, {ItemType::WALL_SKIN, 1}};
}
// The hint of level 1 is free.
std::map<ItemType, PlayerInfo::IntBoolMap> NewItemUseDict() {
  return {{ItemType::HINT, {{1, true}}}, {ItemType::STEP_BACK, {}}};
}

// A short vibration goes with the sound where the audio layer offers one.
template <typename A>
void VibrateShort(A& audio) {
  // The check is made at compile time and depends on A, so an audio class without VibrateShort
  // still compiles and the call simply vanishes. In a function that is not a template the missing
  // method would be an error.
  if constexpr (requires { audio.VibrateShort(); }) audio.VibrateShort();
}

}  // namespace

// The constructor and destructor are defined here because the header only forward-declares
// TokenCipher, and destroying the unique_ptr needs the complete type.
PlayerMan::PlayerMan() = default;
PlayerMan::~PlayerMan() = default;

// ---- loading and saving

PlayerInfo PlayerMan::CreateDefault() {
  // Starts from the construction defaults and overrides some of them: diamonds go from 100 to 0
  // and energy from -1 to 5. Maps and lists that are emplaced are stored as empty rather than
  // null; fields not set here, such as keyCollectedMap and the account texts, stay absent.
  PlayerInfo p;
  p.level = 1;
  p.diamonds = 0;
  p.createDt = Utils::GetCurrentTime();
  p.itemMap = NewItemMap();
  p.allSkinMap = NewAllSkinMap();
  p.skinTimeMap.emplace();
  p.currentSkinMap = NewCurrentSkinMap();
  p.levelCountMap.emplace();
  p.starCountMap.emplace();
  p.abTest.emplace();
  p.likedMap.emplace();
  p.playedChallengeList.emplace();
  p.itemUseDict = NewItemUseDict();
  p.levelStarMap.emplace();
  p.energyCount = kMaxEnergy;
  // The factor 1000 turns seconds into the milliseconds of createDt: 30000 s adds 30,000,000.
  p.unlimitedEnergyEndTime = p.createDt + kUnlimitedEnergyTimeInSecs * 1000;
  p.trySkinDict.emplace();
  p.skipLevels.emplace();
  return p;
}

// Only adds what is absent and never overwrites a value that was read, so it can run on a complete
// record without changing it. InitData calls it before FixRanges.
void PlayerMan::FixPlayer(PlayerInfo& info) {
  // The maps every record is expected to hold, when a damaged text lost them: a new player's.
  if (!info.itemMap) info.itemMap = NewItemMap();
  if (!info.itemUseDict) info.itemUseDict = NewItemUseDict();
  if (!info.allSkinMap) info.allSkinMap = NewAllSkinMap();
  if (!info.currentSkinMap) info.currentSkinMap = NewCurrentSkinMap();
  // A map that holds only SKIN 4 keeps it and gains EGG_SKIN 1 and WALL_SKIN 1.
  for (ItemType kind : {ItemType::SKIN, ItemType::EGG_SKIN, ItemType::WALL_SKIN})
    info.currentSkinMap->try_emplace(kind, 1);

  // Fields that came with later versions of the record.
  info.itemMap->try_emplace(ItemType::STEP_BACK, kNewPlayerStepBacks);
  info.itemUseDict->try_emplace(ItemType::STEP_BACK);
  Make(info.trySkinDict);
  Make(info.abTest);
  Make(info.starCountMap);
  Make(info.skipLevels);
}

std::vector<std::string> PlayerMan::FixRanges(PlayerInfo& info) {
  std::vector<std::string> repairs;
  // A value at or above its floor is left alone and not reported. Diamonds of -7 become 0 with the
  // line "diamonds was below 0; set to 0"; the old number is not in the message. The returned
  // lines also tell InitData that the record must be written again.
  auto atLeast = [&](int32_t& value, int32_t lowest, const std::string& name) {
    if (value >= lowest) return;
    value = lowest;
    repairs.push_back(name + " was below " + std::to_string(lowest) + "; set to " + std::to_string(lowest));
  };
  atLeast(info.level, 1, "level");
  atLeast(info.diamonds, 0, "diamonds");
  atLeast(info.interstitialAdCount, 0, "interstitialAdCount");
  atLeast(info.rewardedAdCount, 0, "rewardedAdCount");
  atLeast(info.starCount, 0, "starCount");
  if (info.itemMap)
    for (auto& [kind, count] : *info.itemMap) atLeast(count, 0, "itemMap." + ItemTypeName(kind));
  if (info.levelCountMap)
    for (auto& [level, count] : *info.levelCountMap) atLeast(count, 0, "levelCountMap." + std::to_string(level));
  if (info.starCountMap)
    for (auto& [level, count] : *info.starCountMap) atLeast(count, 0, "starCountMap." + std::to_string(level));
  return repairs;
}

void PlayerMan::SingletonInit() {
  RunningGame& game = RunningGame::Get();
  // The callbacks look up the instance at each call and go through the public methods, so a
  // service that asks before start-up makes the record load first.
  game.playerLevel = [] { return PlayerMan::Instance()->GetLevel(); };
  game.diamonds = [] { return PlayerMan::Instance()->GetDiamonds(); };
  game.countInterstitialAd = [] { PlayerMan::Instance()->AddInterstitialAdCount(); };
  game.countRewardedAd = [] { PlayerMan::Instance()->AddRewardedAdCount(); };
  game.setRated = [] { PlayerMan::Instance()->SetRated(); };
}

void PlayerMan::InitData() {
  if (inited) return;
  // Set before any work, because FlushToStorage below calls Ensure, which would otherwise enter
  // InitData again without end.
  inited = true;

  // The set-aside is only requested here; WriteRecord makes the copy, inside the flush, before the
  // new record replaces the stored value.
  auto startOver = [this](const std::string& why) {
    rt::LogWarn("PlayerMan: the stored record " + why + "; it is kept aside and a new record starts");
    player = CreateDefault();
    pendingAside_ = AsideKey("corrupt");
    FlushToStorage();
  };
  // An empty type name stands for nothing stored. The type is asked before the text is read, so
  // that a value of another type is set aside rather than handled as a missing record.
  const std::string type = rt::Storage::TypeOf(PLAYER_KEY);
  if (!type.empty() && type != "text") return startOver("is " + type + " data, not a text");
  const std::string text = type.empty() ? std::string() : rt::Storage::GetString(PLAYER_KEY, "");
  // Nothing worth keeping is stored, so no copy is made, and the new record is not written until
  // the first change.
  if (text.empty()) {
    player = CreateDefault();
    return;
  }

  PlayerInfo::ParseResult parsed = PlayerInfo::FromJson(text);
  if (!parsed.info) return startOver("(" + std::to_string(text.size()) + " bytes) is not readable: " + parsed.error);
  for (const std::string& problem : parsed.problems) rt::LogWarn("PlayerMan: stored record: " + problem);
  player = std::move(*parsed.info);

  // A token that is not sealed stays as it was read and gets sealed at the next write.
  if (player.token && TokenCipher::IsSealed(*player.token)) {
    std::string sealed = std::move(*player.token);
    // Cleared before opening, so a failure leaves no token rather than sealed text posing as one.
    player.token.reset();
    if (auto plain = Cipher().Open(sealed)) {
      player.token = *plain;
      // Remembering the pair lets SealedToken reuse the stored text while the token stays the
      // same.
      sealedPlain_ = std::move(*plain);
      sealedText_ = std::move(sealed);
    } else {
      rt::LogWarn("PlayerMan: the stored login token cannot be opened and is dropped; the player signs in again");
    }
  }
  FixPlayer(player);
  const std::vector<std::string> repairs = FixRanges(player);
  for (const std::string& repair : repairs) rt::LogWarn("PlayerMan: stored record: " + repair);

  // When values were both dropped and raised, the copy is named "partial". Problems that dropped
  // no value, such as a null, are logged without a copy or a write.
  if (parsed.lossy || !repairs.empty()) {
    // Values were left out or changed: the original is kept, and the record stands repaired at once.
    pendingAside_ = AsideKey(parsed.lossy ? "partial" : "repaired");
    FlushToStorage();
  }
}

// The single way to save after a change. It returns nothing: a refusal is handled by
// OnWriteRefused, so callers go on with the record in memory. The first success after a refusal
// ends the spell and stops the retry timer.
void PlayerMan::FlushToStorage() {
  Ensure();
  if (!WriteRecord()) {
    OnWriteRefused();
    return;
  }
  if (unsaved_) {
    unsaved_ = false;
    rt::CancelTimer(retryTimer_);
    retryTimer_ = 0;
    rt::LogInfo("PlayerMan: storage takes the record again; nothing was lost");
  }
}

bool PlayerMan::WriteRecord() {
  if (pendingAside_) {
    // Failing here leaves the stored value untouched and pendingAside_ set, so the next try begins
    // with the copy again.
    if (!KeepAside(*pendingAside_)) {
      rt::LogError("PlayerMan: record not written; the stored value it would replace could not be kept aside");
      return false;
    }
    // Cleared as soon as the copy exists; if the write below is then refused, retries do not make
    // a second copy.
    pendingAside_.reset();
  }
  // The token is swapped in a copy, since the record in memory must keep it in plain form for its
  // users.
  PlayerInfo stored = player;
  stored.token = SealedToken();
  // A store that could only be opened in memory keeps nothing past this run.
  return rt::Storage::SetString(PLAYER_KEY, stored.ToJson()) && rt::Storage::OnDisk();
}

void PlayerMan::OnWriteRefused() {
  // Comes before the check of unsaved_, so each refusal makes sure a retry is pending, while the
  // log line and the tip appear only for the first one.
  RetryLater();
  if (unsaved_) return;
  unsaved_ = true;
  rt::LogError(std::string("PlayerMan: the record is not saved (") +
               (rt::Storage::OnDisk() ? "storage refused it" : "storage is only in memory") +
               "); it is kept and written again at the next change, every " +
               std::to_string(static_cast<int>(kRetrySeconds)) + " s and at quit");
  // Once per spell of failures; long enough a text for two lines.
  if (TipsComponent* tips = TipsComponent::CreateAndPop(rt::Localization::Get("storage_failed_tips")))
    if (tips->lbTips) tips->lbTips->wrap = true;
}

void PlayerMan::RetryLater() {
  // One timer at a time. Asking the scheduler as well means an id whose timer is no longer pending
  // does not block a new one.
  if (retryTimer_ && rt::Engine::Get().scheduler().IsPending(retryTimer_)) return;
  retryTimer_ = rt::Delay(
      kRetrySeconds,
      [this] {
        // Cleared first, so that a flush refused again can start the next timer.
        retryTimer_ = 0;
        if (unsaved_) FlushToStorage();
      },
      node());
}

void PlayerMan::OnDestroy() {
  rt::CancelTimer(retryTimer_);
  retryTimer_ = 0;
  if (!unsaved_) return;
  // A last, silent try as the game quits.
  if (WriteRecord())
    rt::LogInfo("PlayerMan: the record was saved at quit");
  else
    rt::LogError("PlayerMan: quitting with the record not saved; the changes since saving failed are lost");
}

std::string PlayerMan::AsideKey(const std::string& kind) {
  return PLAYER_KEY + "." + kind + "." + std::to_string(rt::Engine::Get().WallMillis());
}

bool PlayerMan::KeepAside(const std::string& base) {
  std::string key = base;
  // Finds a free name so an earlier copy is not overwritten: base, then base-1, base-2 and so on.
  for (int n = 1; rt::Storage::HasKey(key); ++n) key = base + "-" + std::to_string(n);
  if (!rt::Storage::CopyKey(PLAYER_KEY, key)) return false;
  rt::LogWarn("PlayerMan: the stored record is kept under \"" + key + "\"");
  return true;
}

// Gives the token as it goes into the stored text. When sealing fails the rest of the record is
// still saved, just without a token, so the next load finds none.
std::optional<std::string> PlayerMan::SealedToken() {
  if (!player.token) return std::nullopt;
  if (sealedPlain_ && *sealedPlain_ == *player.token) return sealedText_;
  auto sealed = Cipher().Seal(*player.token);
  if (!sealed) {
    rt::LogWarn("PlayerMan: the login token cannot be sealed and is not stored");
    return std::nullopt;
  }
  sealedPlain_ = *player.token;
  sealedText_ = *sealed;
  return sealed;
}

// Created on first use, so a record that has no token never sets up a cipher.
TokenCipher& PlayerMan::Cipher() {
  if (!cipher_) cipher_ = std::make_unique<TokenCipher>(TokenCipher::DefaultKeyFile());
  return *cipher_;
}

void PlayerMan::Ensure() const {
  // An operation reached before start-up loads the stored record first, so it is never lost.
  if (!inited) const_cast<PlayerMan*>(this)->InitData();
}

void PlayerMan::Raise(const char* eventName, const std::any& data) {
  TTEventDispatcher::Instance()->DispatchEvent(eventName, data);
}

// ---- level progress

int PlayerMan::GetLevel() const {
  Ensure();
  return player.level;
}

void PlayerMan::SetLevel(int level) {
  Ensure();
  // The level only rises: at level 12, SetLevel(9) and SetLevel(12) change nothing and write
  // nothing.
  if (level <= player.level) return;
  player.level = level;
  FlushToStorage();
}

void PlayerMan::UpdateLevelCount(int level) {
  Ensure();
  // A level without an entry starts at 0, so its first count is 1.
  int32_t& count = Make(player.levelCountMap)[level];
  count = AddClamped(count, 1);
  FlushToStorage();
}

int PlayerMan::GetLevelStarCount(int level) const {
  Ensure();
  return ValueOr(player.starCountMap, level, 0);
}

void PlayerMan::AddSkipLevel(int level) {
  Ensure();
  if (Contains(player.skipLevels, level)) return;
  Make(player.skipLevels).push_back(level);
  FlushToStorage();
}

void PlayerMan::RemoveSkipLevel(int level) {
  Ensure();
  auto& list = Make(player.skipLevels);
  // Removes every copy of the level, should a stored list hold duplicates. The record is written
  // even when the level was not in the list.
  list.erase(std::remove(list.begin(), list.end(), level), list.end());
  FlushToStorage();
}

bool PlayerMan::IsSkippedLevel(int level) const {
  Ensure();
  return Contains(player.skipLevels, level);
}

// ---- diamonds

int PlayerMan::GetDiamonds() const {
  Ensure();
  return player.diamonds;
}

void PlayerMan::AddDiamonds(int diamonds, const std::string& /*reason*/, const std::string& /*buyItemName*/,
                            int /*buyItemCount*/, bool hasAudio) {
  Ensure();
  if (diamonds > 0 && hasAudio) {
    AudioPlayer& audio = *AudioPlayer::Instance();
    audio.PlaySound("add_diamonds");
    VibrateShort(audio);
  }
  // A negative amount spends. The balance is not held at 0 here, only within the int32 range.
  player.diamonds = AddClamped(player.diamonds, diamonds);
  FlushToStorage();
  // Raised after the save, so listeners that call GetDiamonds see the new balance. The second
  // number is the amount asked for, which can differ from the real change when the balance was
  // clamped.
  Raise(Constant::UpdateDiamonds, DiamondsUpdate{player.diamonds, diamonds});
}

// ---- items

int PlayerMan::GetItemCount(ItemType type) const {
  Ensure();
  return ValueOr(player.itemMap, type, 0);
}

bool PlayerMan::UseItem(ItemType type) {
  Ensure();
  if (GetItemCount(type) <= 0) return false;
  // A count above 0 proves that the map and the entry exist, so neither is checked again.
  int32_t& count = (*player.itemMap)[type];
  count = AddClamped(count, -1);
  FlushToStorage();
  Raise(Constant::UpdateItem);
  return true;
}

void PlayerMan::AddItem(ItemType type, int count) {
  Ensure();
  int32_t& held = Make(player.itemMap)[type];
  held = AddClamped(held, count);
  FlushToStorage();
  Raise(Constant::UpdateItem);
}

bool PlayerMan::IsItemUse(ItemType type, bool isChallenge, int levelId) const {
  Ensure();
  if (!player.itemUseDict) return false;
  auto inner = player.itemUseDict->find(type);
  if (inner == player.itemUseDict->end()) return false;
  // In a new record HINT is set for level 1 (key 1) but not for challenge 1 (key 1001). A missing
  // map, kind or key reads as false.
  auto flag = inner->second.find(ItemUseKey(isChallenge, levelId));
  return flag != inner->second.end() && flag->second;
}

void PlayerMan::SetItemUse(ItemType type, bool isChallenge, int levelId, bool inUse) {
  Ensure();
  if (!HasItemUseMap(type)) {
    rt::LogWarn("PlayerMan: SetItemUse for " + ItemTypeName(type) +
                " ignored; only HINT and STEP_BACK have level flags");
    return;
  }
  // Clearing a flag stores false instead of erasing the entry; IsItemUse reads both the same way.
  Make(player.itemUseDict)[type][ItemUseKey(isChallenge, levelId)] = inUse;
  FlushToStorage();
}

// ---- skins

bool PlayerMan::HasSkin(int id, ItemType itemType) const {
  Ensure();
  if (!player.allSkinMap) return false;
  auto kind = player.allSkinMap->find(itemType);
  if (kind == player.allSkinMap->end()) return false;
  auto owned = kind->second.find(id);
  return owned != kind->second.end() && owned->second;
}

void PlayerMan::SetClaimedSkin(int id, ItemType itemType) {
  Ensure();
  Make(player.allSkinMap)[itemType][id] = true;
  FlushToStorage();
}

int PlayerMan::GetCurrentSkinId(ItemType itemType) const {
  Ensure();
  return ValueOr(player.currentSkinMap, itemType, 0);
}

void PlayerMan::SetCurrentSkinId(int id, ItemType itemType, bool notify) {
  Ensure();
  auto& current = Make(player.currentSkinMap);
  auto it = current.find(itemType);
  // Choosing the skin already in use writes nothing and raises no event, even with `notify` set.
  if (it != current.end() && it->second == id) return;
  current[itemType] = id;
  FlushToStorage();
  if (notify) Raise(Constant::UpdateSkin);
}

void PlayerMan::SetTrySkinId(int skinId, ItemType type) {
  Ensure();
  Make(player.trySkinDict)[type] = skinId;
  FlushToStorage();
}

int PlayerMan::GetTrySkinId(ItemType type) const {
  Ensure();
  return ValueOr(player.trySkinDict, type, 0);
}

// ---- A/B groups

std::string PlayerMan::GetGroup(ABTestType type) const {
  // GetRealGroup returns an empty text for a player without a group, so callers that must tell
  // "unassigned" from group "a" use that one.
  std::string group = GetRealGroup(type);
  return group.empty() ? "a" : group;
}

std::string PlayerMan::GetRealGroup(ABTestType type) const {
  Ensure();
  return ValueOr(player.abTest, static_cast<int>(type), std::string());
}

void PlayerMan::SetGroup(ABTestType type, const std::string& group) {
  Ensure();
  // An empty group is ignored, so a stored group can be replaced but not cleared here.
  if (group.empty()) return;
  Make(player.abTest)[static_cast<int>(type)] = group;
  FlushToStorage();
}

// ---- account

std::string PlayerMan::GetPlayerName() const {
  Ensure();
  // An empty name counts as none; a record with playerId 0 then shows "User_0".
  if (player.playerName && !player.playerName->empty()) return *player.playerName;
  return "User_" + std::to_string(player.playerId);
}

void PlayerMan::UpdatePlayerName(const std::string& playerName, const std::string& email, const std::string& fbId,
                                 const std::string& token) {
  Ensure();
  // All four fields are replaced together, also by empty texts. The token is held in plain form,
  // and the flush seals it anew if it differs from the last one sealed.
  player.playerName = playerName;
  player.playerEmail = email;
  player.fbId = fbId;
  player.token = token;
  FlushToStorage();
}

void PlayerMan::ClaimBindFBReward() {
  Ensure();
  player.clamedBindFBReward = true;
  FlushToStorage();
}

// ---- challenge levels

void PlayerMan::SetPlayedChallenge(int id) {
  Ensure();
  // Keeps the list free of duplicates, in the order of first play, and saves a write for a repeat.
  if (Contains(player.playedChallengeList, id)) return;
  Make(player.playedChallengeList).push_back(id);
  FlushToStorage();
}

bool PlayerMan::IsPlayedChallenge(int id) const {
  Ensure();
  return Contains(player.playedChallengeList, id);
}

// ---- counters and flags

void PlayerMan::AddInterstitialAdCount() {
  Ensure();
  player.interstitialAdCount = AddClamped(player.interstitialAdCount, 1);
  FlushToStorage();
}

void PlayerMan::AddRewardedAdCount() {
  Ensure();
  player.rewardedAdCount = AddClamped(player.rewardedAdCount, 1);
  FlushToStorage();
}

void PlayerMan::SetRated() {
  Ensure();
  player.rated = true;
  FlushToStorage();
}
