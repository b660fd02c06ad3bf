#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/LevelConfig.h"
#include "flow/LevelType.h"
#include "flow/ServerLevelConfig.h"
#include "runtime/PersistentSingleton.h"
#include "services/FacebookTypes.h"

// Challenge levels: the lists fetched from the game server (kept for the process), which list is
// played and where in it, the player's login before anything that needs an account, and the
// level-creation screen's test play and upload.
class LevelMan : public PersistentSingleton<LevelMan> {
 public:
  // A list as it came, or null when the fetch failed.
  using LevelsAction = std::function<void(bool, const std::vector<ServerLevelConfig>*)>;
  using EndAction = std::function<void(bool)>;

  // Levels asked for per list.
  static constexpr int kFetchLimit = 30;
  static constexpr const char* kLoginFailed = "Login Failed, Please Try Again!";
  static constexpr const char* kUploadSuccess =
      "Upload Success!\nAfter approval, your level will be displayed in the challenge lobby";
  static constexpr const char* kConnectionError = "Connection Error, Please Try Again!";

  // The last list fetched for each type.
  std::map<LevelType, std::vector<ServerLevelConfig>> levelsMap;
  // A fetch of that type is in flight.
  std::map<LevelType, bool> fetchingMap;
  LevelType currentLevelType = LevelType::Recommend;
  int levelIdx = 0;
  bool playingChallenge = false;
  // Tells the item counters whether challenge levels are being played.
  void SingletonInit() override;
  // The upload the level-creation screen is editing; none when it creates a new level.
  std::optional<ServerLevelConfig> editServerConfig;
  // A level under test play by the level-creation screen.
  std::optional<LevelConfig> tryLevelConfig;

  // Playing position.
  bool IsPlayingChallenge() const { return playingChallenge; }
  void ChooseLevelType(LevelType type, int idx);
  void ChooseNormalLevel() { playingChallenge = false; }
  // The cached list, or null.
  const std::vector<ServerLevelConfig>* GetLevelConfigs(LevelType type) const;
  const std::vector<ServerLevelConfig>* GetMyLevelConfigs() const { return GetLevelConfigs(LevelType::MyLevel); }
  // The level of the current list at levelIdx; null when the list is missing or has ended.
  const ServerLevelConfig* GetCurrentLevelConfig() const;
  bool HasNextChallenge() const { return GetCurrentLevelConfig() != nullptr; }
  // On to the next level of the current list.
  void EnterNextLevel() { levelIdx += 1; }

  // Lists. A fetch of a type already in flight is dropped: its callback never runs.
  bool IsFetching(LevelType type) const;
  void FetchLevels(LevelType type, LevelsAction callback);
  // The player's own uploads, in every state; no in-flight guard.
  void FetchMyLevels(LevelsAction callback);

  // Logs in before something that needs an account: the social login (with its dialog when
  // `popup`), rewarded once, or else a login of this device alone. endAction(true) once logged in.
  void TryLogin(EndAction endAction, bool popup);
  // A login of this device alone, unless already logged in.
  void ContinueLogin(EndAction endAction);

  // Level-creation hooks.
  void EditLevel(const ServerLevelConfig& config) { editServerConfig = config; }
  void TryLevel(const LevelConfig& config) { tryLevelConfig = config; }
  bool IsTryLevel() const { return tryLevelConfig.has_value(); }
  void EndEditLevel();
  // Logs in, then uploads the stored-level text (or sends it as the edit of editServerConfig).
  // Success opens the my-levels screen from its message; a failure keeps everything as it was.
  // `done` (may be absent) learns the outcome: false too when the login failed.
  void TryUploadLevel(const std::string& data, std::function<void(bool)> done = nullptr);

 private:
  // Runs the social login; `then` gets its answer, or none when the player closed the dialog
  // without one.
  void DoFbLogin(std::function<void(std::optional<FBLoginResponse>)> then, bool popup);
  void TryLoginInner(const std::string& token, EndAction endAction);
};
