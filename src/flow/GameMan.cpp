/*
 * Moves the game from level to level and gives access to the services around it. Wins, losses and
 * skips of levelConfig are written to PlayerMan and tracked, then EnterNextLevel picks the next
 * scene; levelConfig must hold the level being played before these calls. IsChallenge splits the
 * flow, since challenge levels advance in LevelMan and leave the player's level alone. The rest
 * applies remote group values, forwards random draws to RewardDraws, and posts the edited level
 * table as valid UTF-8.
 */
#include "flow/GameMan.h"

#include <random>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ConfigMan.h"
#include "flow/HttpMan.h"
#include "flow/HttpManager.h"
#include "flow/LevelMan.h"
#include "player/CorvaleFreeSkinComponent.h"
#include "player/PlayerMan.h"
#include "player/RewardDraws.h"
#include "runtime/Engine.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "runtime/Random.h"
#include "runtime/Storage.h"
#include "services/AdsManager.h"
#include "services/AnalyseManager.h"
#include "services/NoticeComponent.h"
#include "services/RateManager.h"
#include "services/RemoteConfigManager.h"

namespace {

constexpr const char* kGameScene = "GameScene";
void LoadGameScene() { rt::Engine::Get().LoadScene(kGameScene); }

nlohmann::ordered_json ToJson(const LevelConfig& c) {
  nlohmann::ordered_json bricks = nlohmann::ordered_json::array();
  for (const BrickConfig& b : c.bricks) bricks.push_back({{"x", b.x}, {"y", b.y}, {"id", b.id}, {"f", b.f}});
  // Stays JSON null when the level has no points, which keeps that apart from an empty list,
  // written as [].
  nlohmann::ordered_json points = nullptr;
  if (c.points) {
    points = nlohmann::ordered_json::array();
    for (const BrickPos& p : *c.points) points.push_back({{"x", p.x}, {"y", p.y}});
  }
  return {{"id", c.id},
          {"width", c.width},
          {"height", c.height},
          {"woodCount", c.woodCount},
          {"bricks", std::move(bricks)},
          {"points", std::move(points)}};
}

// Only plain web addresses may stand in for the service's base address.
bool IsWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

}  // namespace

// Level flow.

void GameMan::TryLevel(const LevelConfig& c) {
  levelConfig = c;
  tryLevel = true;
}

bool GameMan::IsChallenge() const { return LevelMan::Instance()->playingChallenge; }

void GameMan::GameWin() {
  successCount += 1;
  PlayerMan* pm = PlayerMan::Instance();
  pm->SetLevel(levelConfig.id + 1);
  // Read back from PlayerMan rather than computed, so it follows the level actually stored. A win
  // of level 7 asks for 8.
  currentLevel = pm->GetLevel();
  Track("LevelWin", levelConfig.id);
}

// A replay win takes away the skipped mark and leaves the player's level as it is, while
// currentLevel moves on by one.
void GameMan::GameWinWithReplay() {
  PlayerMan::Instance()->RemoveSkipLevel(levelConfig.id);
  successCount += 1;
  currentLevel += 1;
}

void GameMan::GameWinWithChallenge(const ServerLevelConfig& c) {
  Track("ChallengeLevelWin", c._id);
  HttpMan::Instance()->AddLevelWinCount(c._id, nullptr);
  PlayerMan::Instance()->SetPlayedChallenge(c._id);
  LevelMan::Instance()->EnterNextLevel();
}

void GameMan::GameOver() {
  if (IsChallenge()) {
    Track("ChallengeLevelLost", levelConfig.id);
    return;
  }
  PlayerMan::Instance()->UpdateLevelCount(levelConfig.id);
  Track("LevelLost", levelConfig.id);
}

void GameMan::OnRefresh() {
  if (!IsChallenge()) Track("LevelRefresh", levelConfig.id);
}

// Skipping level 4 marks it as skipped and sets both the player's level and currentLevel to 5. In
// a challenge LevelMan has to move on first, as EnterNextLevel then asks it whether a level is
// left.
void GameMan::SkipLevel() {
  if (IsChallenge()) {
    LevelMan::Instance()->EnterNextLevel();
  } else {
    PlayerMan* pm = PlayerMan::Instance();
    pm->AddSkipLevel(levelConfig.id);
    Track("SkipLevel", levelConfig.id);
    pm->SetLevel(levelConfig.id + 1);
    currentLevel = levelConfig.id + 1;
  }
  EnterNextLevel();
}

void GameMan::EnterNextLevel() {
  // A challenge goes on along its list (a server id says nothing of the built-in table); past
  // its last level, back to the lobby.
  if (IsChallenge()) {
    rt::Engine::Get().LoadScene(LevelMan::Instance()->HasNextChallenge() ? "GameScene" : "EditorLevelScene");
    return;
  }
  if (levelConfig.id != ConfigMan::Instance()->GetMaxLevel()) {
    LoadGameScene();
    return;
  }
  // The last level of the table: the game scene falls back to it again.
  NoticeComponent::CreateAndPopYes(rt::Localization::Get("all_completed"), LoadGameScene);
}

// A/B groups.

void GameMan::RegisterRemoteConfig() {
  RemoteConfigManager::Instance()->SetRemoteConfigReceivedCallback([] { GameMan::Instance()->FlushGroup(); });
  // This immediate flush uses values that are ready already and sets the ad interval; the callback
  // repeats it when new values arrive.
  FlushGroup();
}

void GameMan::FlushGroup() {
  RemoteConfigManager* rc = RemoteConfigManager::Instance();
  if (rc->IsRemoteConfigReady()) {
    PlayerMan* pm = PlayerMan::Instance();
    const std::pair<const char*, ABTestType> keys[] = {{"ink", ABTestType::Ink}, {"ads", ABTestType::AdsInterval}};
    for (const auto& [key, type] : keys) {
      std::string value = rc->GetRemoteConfig(key);
      // Empty values and unchanged groups are skipped, so an empty value leaves the stored group
      // alone.
      if (!value.empty() && value != pm->GetRealGroup(type)) pm->SetGroup(type, value);
    }
  }
  // Runs even while the remote values are not ready, so the interval then comes from the group
  // PlayerMan already has.
  AdsManager::Instance()->SetAdInterval(GetAdsInterval());
}

// Any group but b and c, an empty one included, gets 30.
int GameMan::GetAdsInterval() const {
  std::string group = PlayerMan::Instance()->GetGroup(ABTestType::AdsInterval);
  if (group == "b") return 40;
  if (group == "c") return 50;
  return 30;
}

// Random rewards.

int GameMan::GetRandomCfg(PossibilityTable possibilityCfg) const { return RewardDraws::GetRandomCfg(possibilityCfg); }

int GameMan::GetPassWinMulti() const { return RewardDraws::GetPassWinMulti(); }

int GameMan::GetDiamondsMulti() const { return RewardDraws::GetDiamondsMulti(); }

int GameMan::GetRandomUnlockDiamonds(ItemType type) const { return RewardDraws::GetRandomUnlockDiamonds(type); }

// Skins.

bool GameMan::ShowNewSkin(int levelId, std::function<void()> end) {
  // Offers fall on multiples of 6 and on the first pass: winning level 12 sets the player's level
  // to 13, which matches 12 + 1, while a replay of 12 at level 20 does not. On false, end has not
  // been used and the caller must go on itself.
  if (levelId <= 0 || levelId % 6 != 0) return false;
  if (PlayerMan::Instance()->GetLevel() != levelId + 1) return false;
  SkinConfig* config = GetRandomSkinsConfig();
  if (!config) return false;
  CorvaleFreeSkinComponent::CreateAndPop(*config, std::move(end));
  return true;
}

SkinConfig* GameMan::GetRandomSkinsConfig() { return RewardDraws::GetRandomSkinsConfig(); }

SkinConfig* GameMan::GetRandomSkinCfg(std::span<SkinConfig> skinList, ItemType itemType) {
  return RewardDraws::GetRandomSkinCfg(skinList, itemType);
}

SkinConfig* GameMan::GetRandomSkinConfig() {
  return RewardDraws::GetRandomSkinCfg(ConfigMan::Instance()->GetSkinConfigs(ItemType::SKIN), ItemType::SKIN);
}

bool GameMan::IsSkinAllUnlocked(std::span<const SkinConfig> skinList, ItemType itemType) const {
  return RewardDraws::IsSkinAllUnlocked(skinList, itemType);
}

std::string GameMan::GetItemName(ItemType type) const { return RewardDraws::GetItemName(type); }

std::string GameMan::GetItemAtlasName(ItemType type) const { return RewardDraws::GetItemAtlasName(type); }

void GameMan::ShowRate() {
  // The counter rises in GameWin and GameWinWithReplay, so the request comes at the second such
  // win.
  if (successCount == 2) RateManager::Instance()->LaunchAppReview();
}

// Design tool.

void GameMan::SaveLevelConfig(const LevelConfig& config) {
  // Stored first, so that the text built next from the same editorGroup contains the change; the
  // whole group is posted, not just this level.
  ConfigMan::Instance()->SetLevelConfig(config, editorGroup);
  std::string content = UTF8String(GetLevelConfigs());

  std::string base = rt::Storage::GetString(kServerUrlKey, SERVER_URL);
  if (!IsWebAddress(base)) {
    rt::LogError("GameMan: the level-saving address is not an http(s) address; using " +
                 std::string(kDefaultServerUrl));
    base = kDefaultServerUrl;
  }
  while (!base.empty() && base.back() == '/') base.pop_back();

  HttpManager::Instance()->DoPostO(base + "/save_supply_area", {{"content", content}},
                                   [](bool ok, const std::string& text) {
                                     if (ok)
                                       NoticeComponent::CreateAndPopYes("save success", nullptr);
                                     else
                                       NoticeComponent::CreateAndPopYes("save failed:" + text, nullptr);
                                   });
}

std::string GameMan::GetLevelConfigs() {
  std::string out = "[";
  bool first = true;
  for (const LevelConfig& c : ConfigMan::Instance()->GetLevelConfigs(editorGroup)) {
    if (!first) out += ",";
    first = false;
    out += ToJson(c).dump();
  }
  return out + "]";
}

// Copies valid UTF-8 unchanged and puts U+FFFD in place of broken parts. For E2 82 41 the lead
// asks for 3 bytes, 82 fits and 41 does not, so good is 2: one replacement is written, i moves by
// 2, and 41 is kept as the letter A.
std::string GameMan::UTF8String(const std::string& input) {
  static const std::string kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(input.size());
  const auto* s = reinterpret_cast<const unsigned char*>(input.data());
  const size_t n = input.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    // Length of the sequence and the range allowed for its second byte (which excludes
    // overlong forms, surrogates and values past U+10FFFF).
    size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    // Leads C0, C1 and F5 to FF and stray continuation bytes match no branch; len stays 0 and each
    // gives one replacement.
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      // E0 9F would encode a value below U+0800, and ED A0 would start a surrogate, so these two
      // leads narrow the second byte.
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    }
    // One replacement for the longest valid start of a broken sequence, as a decoder does.
    size_t good = 1;
    if (len > 0) {
      while (good < len && i + good < n) {
        const unsigned char c = s[i + good];
        const bool ok = good == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
        if (!ok) break;
        ++good;
      }
    }
    if (len > 0 && good == len) {
      out.append(input, i, len);
    } else {
      out += kReplacement;
    }
    // good is at least 1, so the loop always advances.
    i += good;
  }
  return out;
}

void GameMan::Track(const char* name, int id) const {
  AnalyseManager::Instance()->TrackEvent(name, AnalyseManager::Params{{"id", std::to_string(id)}});
}
