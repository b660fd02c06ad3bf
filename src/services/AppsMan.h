#pragma once
#include <functional>
#include <map>
#include <string>

#include "runtime/PersistentSingleton.h"

// The maker's apps this binary can run; this game is the only one.
enum class AppName : int { Corvale = 0 };

// The running app's prefixes and its launch counts; reports launches. The launcher parts stay
// off in this game: crossOpened is false and adsIntervalMap is empty.
class AppsMan : public PersistentSingleton<AppsMan> {
 public:
  AppName currentAppName = AppName::Corvale;
  int currentPlayCount = 0;
  std::map<AppName, int> playedCountMap;
  std::map<std::string, int> adsIntervalMap;
  bool crossOpened = false;
  bool inited = false;

  // The music as SelectApp needs it; unset parts are skipped.
  struct Music {
    std::function<bool()> isPlaying;
    std::function<void()> stop;
  } music;

  // Once: starts the ads manager with the default interval and tracks the login.
  void Init();
  // Makes `app` the running one: AppConstant's prefixes, the ads interval, one more launch.
  void SelectApp(AppName app);
  // When the app goes to the background: reports the launches not reported yet.
  void FlushTrackLog();
  std::string GetCurrentAppPrefix() const { return GetAppPrefix(currentAppName); }
  int GetAdsInterval(AppName app) const;
  int GetPlayedCount(AppName app) const;

  static std::string GetAppPrefix(AppName app);

  // What the shared screens ask of the running game: its balance, its rewarded videos and the
  // diamonds one video pays.
  int GetDiamonds() const;
  void CheckAndShowRewardVideo(const std::string& rewardName, std::function<void(bool)> resultAction);
  int GetWatchAdsDiamonds() const;
};
