/*
 * Holds the fetched level lists and the playing position, and runs the login and upload flows.
 * Lists are stored by type in levelsMap, and the position is a type and an index into its list.
 * TryLogin takes the first route that fits: already logged in, a stored token, or a Facebook
 * login; TryUploadLevel sends its level only after that has succeeded. Replies come through
 * callbacks, which look the singletons up again instead of capturing them.
 */
#include "flow/LevelMan.h"

#include "flow/FBLoginComponent.h"
#include "flow/HttpMan.h"
#include "player/ItemCount.h"
#include "player/PlayerMan.h"
#include "player/StoreMan.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "services/FacebookManager.h"
#include "services/NoticeComponent.h"
#include "services/Utils.h"

void LevelMan::SingletonInit() {
  // The hook reads the flag when it is called, so ItemCount sees later changes to it.
  ItemCount::playingChallenge = [] { return LevelMan::Instance()->playingChallenge; };
}

namespace {
constexpr const char* kMyLevelScene = "MyLevelScene";
}  // namespace

// ---- Playing position ---------------------------------------------------------------------------

void LevelMan::ChooseLevelType(LevelType type, int idx) {
  currentLevelType = type;
  // Stored unchecked; GetCurrentLevelConfig tests the range when the level is read.
  levelIdx = idx;
  playingChallenge = true;
}

// Null means that no list of this type is stored; a list fetched with no levels gives a pointer to
// an empty vector.
const std::vector<ServerLevelConfig>* LevelMan::GetLevelConfigs(LevelType type) const {
  auto it = levelsMap.find(type);
  return it == levelsMap.end() ? nullptr : &it->second;
}

const ServerLevelConfig* LevelMan::GetCurrentLevelConfig() const {
  const std::vector<ServerLevelConfig>* list = GetLevelConfigs(currentLevelType);
  // For a list of three levels the indices 0 to 2 pass. The result points into levelsMap, so do
  // not hold it across a fetch, which replaces the list.
  if (!list || levelIdx < 0 || levelIdx >= static_cast<int>(list->size())) return nullptr;
  return &(*list)[static_cast<size_t>(levelIdx)];
}

void LevelMan::EndEditLevel() {
  // TryUploadLevel chooses between editing and a new upload by this value.
  editServerConfig.reset();
  tryLevelConfig.reset();
}

// ---- Lists --------------------------------------------------------------------------------------

bool LevelMan::IsFetching(LevelType type) const {
  auto it = fetchingMap.find(type);
  return it != fetchingMap.end() && it->second;
}

void LevelMan::FetchLevels(LevelType type, LevelsAction callback) {
  // While a list of this type is loading, a further call is dropped and its callback does not run;
  // IsFetching tells callers beforehand.
  if (IsFetching(type)) return;
  fetchingMap[type] = true;
  HttpMan::Instance()->FetchLevels(static_cast<int>(type), kFetchLimit,
                                   [type, callback](bool ok, const std::vector<ServerLevelConfig>& list) {
                                     LevelMan* lm = LevelMan::Instance();
                                     // A failed fetch keeps the earlier list in the map, but the
                                     // callback gets null and not that old list.
                                     if (ok) lm->levelsMap[type] = list;
                                     // Cleared first, so that a callback may fetch the same list again.
                                     lm->fetchingMap[type] = false;
                                     if (callback) callback(ok, ok ? &lm->levelsMap[type] : nullptr);
                                   });
}

void LevelMan::FetchMyLevels(LevelsAction callback) {
  // There is no loading guard here as in FetchLevels: each call sends its own request, and the
  // last successful reply stays in the map.
  HttpMan::Instance()->FetchMyLevels([callback](bool ok, const std::vector<ServerLevelConfig>& list) {
    LevelMan* lm = LevelMan::Instance();
    if (ok) lm->levelsMap[LevelType::MyLevel] = list;
    if (callback) callback(ok, ok ? &lm->levelsMap[LevelType::MyLevel] : nullptr);
  });
}

// ---- Login --------------------------------------------------------------------------------------

void LevelMan::TryLogin(EndAction endAction, bool popup) {
  HttpMan* http = HttpMan::Instance();
  // Both are needed: a player logged in without a Facebook binding still goes on to the steps
  // below.
  if (http->IsLogined() && http->IsBindFB()) {
    if (endAction) endAction(true);
    return;
  }
  PlayerMan* pm = PlayerMan::Instance();
  const std::string stored = pm->player.token.value_or("");
  // A stored token goes straight to the server login, so neither the popup nor Facebook is
  // involved.
  if (!stored.empty()) {
    TryLoginInner(stored, std::move(endAction));
    return;
  }
  DoFbLogin(
      [endAction](std::optional<FBLoginResponse> r) {
        LevelMan* lm = LevelMan::Instance();
        if (!r || !r->success) {
          // A cancelled or failed Facebook login does not end the flow: ContinueLogin reports
          // success for a player already logged in, or else logs in with an empty token.
          lm->ContinueLogin(endAction);
          return;
        }
        PlayerMan* pm = PlayerMan::Instance();
        pm->UpdatePlayerName(r->name, r->email, r->id, r->token);
        const std::string token = r->token;
        if (pm->player.clamedBindFBReward) {
          lm->TryLoginInner(token, endAction);
          return;
        }
        // The reward is marked as soon as its dialog has paid out, so it is never paid twice.
        StoreMan::Instance()->ShowDiamondsDlg(FBLoginComponent::kBindReward, [token, endAction] {
          // Marked before the server login, so a failed login does not offer the reward again.
          PlayerMan::Instance()->ClaimBindFBReward();
          LevelMan::Instance()->TryLoginInner(token, endAction);
        });
      },
      popup);
}

void LevelMan::DoFbLogin(std::function<void(std::optional<FBLoginResponse>)> then, bool popup) {
  if (popup) {
    FBLoginComponent::CreateAndPop(std::move(then));
    return;
  }
  Utils::Instance()->ShowLoading();
  FacebookManager::Instance()->FBLogin([then](const FBLoginResponse& r) {
    // Hidden before `then` runs, because the next step may show the loading display again for its
    // own request.
    Utils::Instance()->HideLoading();
    if (then) then(r);
  });
}

void LevelMan::TryLoginInner(const std::string& token, EndAction endAction) {
  Utils::Instance()->ShowLoading();
  HttpMan::Instance()->Login(token, [endAction](bool ok) {
    Utils::Instance()->HideLoading();
    // The notice does not hold up the flow: endAction gets its false straight after it is created.
    if (!ok) NoticeComponent::CreateAndPopYes(kLoginFailed, nullptr);
    if (endAction) endAction(ok);
  });
}

void LevelMan::ContinueLogin(EndAction endAction) {
  if (!HttpMan::Instance()->IsLogined()) {
    TryLoginInner("", std::move(endAction));
    return;
  }
  if (endAction) endAction(true);
}

// ---- Upload -------------------------------------------------------------------------------------

void LevelMan::TryUploadLevel(const std::string& data, std::function<void(bool)> done) {
  TryLogin(
      [data, done](bool loggedIn) {
        if (!loggedIn) {
          if (done) done(false);
          return;
        }
        Utils::Instance()->ShowLoading();
        // One handler serves both requests. `done` runs at once with the outcome, while the change
        // to the level list scene is left to the success notice's callback.
        auto reply = [done](bool ok) {
          Utils::Instance()->HideLoading();
          if (ok) {
            NoticeComponent::CreateAndPopYes(kUploadSuccess, [] { rt::Engine::Get().LoadScene(kMyLevelScene); });
          } else {
            NoticeComponent::CreateAndPopYes(kConnectionError, nullptr);
          }
          if (done) done(ok);
        };
        LevelMan* lm = LevelMan::Instance();
        // Read after the login has finished, so what counts is the edit state at sending time, not
        // at the moment of the call.
        if (lm->editServerConfig)
          HttpMan::Instance()->EditLevel(data, lm->editServerConfig->_id, reply);
        else
          HttpMan::Instance()->UploadLevel(data, reply);
      },
      true);
}
