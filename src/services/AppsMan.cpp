/*
 * Switches the running app and counts its launches. SelectApp passes the app's prefix to
 * AppConstant and the ads manager and reports the launch; FlushTrackLog later reports the launches
 * added up since the last flush. Diamonds and rewarded videos are passed on to RunningGame.
 */
#include "services/AppsMan.h"

#include "runtime/Log.h"
#include "services/AdsManager.h"
#include "services/AnalyseManager.h"
#include "services/AppConstant.h"
#include "services/RunningGame.h"

std::string AppsMan::GetAppPrefix(AppName app) {
  switch (app) {
    case AppName::Corvale: return "Corvale";
  }
  // Reached only by a value outside the enumeration, such as one cast from an int.
  return "Corvale";
}

void AppsMan::Init() {
  if (inited) return;
  inited = true;
  AdsManager::Instance()->Init(AppConstant::DefaultAdsInterval);
  AnalyseManager::Instance()->TrackLoginEvent();
  rt::LogInfo("RequestServerCfg");
}

void AppsMan::SelectApp(AppName app) {
  // Either callback may be unset, and calling an empty std::function throws, so both are tested
  // first.
  if (music.isPlaying && music.stop && music.isPlaying()) music.stop();
  currentAppName = app;
  ++playedCountMap[app];
  const std::string prefix = GetAppPrefix(app);
  AppConstant::GamePrefix = prefix + "/";
  AppConstant::ScenePrefix = prefix + "_";
  AppConstant::CurrentGameName = prefix;
  AdsManager* ads = AdsManager::Instance();
  ads->currentGameName = prefix;
  ads->SetAdInterval(GetAdsInterval(app));
  ++currentPlayCount;
  AnalyseManager::Instance()->TrackEvent("Common_EnterGame", {{"name", prefix}});
}

void AppsMan::FlushTrackLog() {
  // Going to the background twice without a launch in between reports once; two launches before a
  // flush send "2".
  if (currentPlayCount == 0) return;
  AnalyseManager::Instance()->TrackEvent("Common_PlayCount", {{"count", std::to_string(currentPlayCount)}});
  currentPlayCount = 0;
}

int AppsMan::GetAdsInterval(AppName app) const {
  // The map is keyed by prefix, not by AppName; an app without an entry gets the default 30
  // seconds.
  auto it = adsIntervalMap.find(GetAppPrefix(app));
  return it == adsIntervalMap.end() ? AppConstant::DefaultAdsInterval : it->second;
}

int AppsMan::GetPlayedCount(AppName app) const {
  auto it = playedCountMap.find(app);
  return it == playedCountMap.end() ? 0 : it->second;
}

int AppsMan::GetDiamonds() const { return RunningGame::Get().Diamonds(); }

void AppsMan::CheckAndShowRewardVideo(const std::string& rewardName, std::function<void(bool)> resultAction) {
  RunningGame::Get().ShowRewardVideo(rewardName, std::move(resultAction));
}

int AppsMan::GetWatchAdsDiamonds() const { return RunningGame::Get().watchAdsDiamonds; }
