#pragma once
#include <cstdint>
#include <string>

#include "config/ConfigTypes.h"
#include "config/GamePrefix.h"

#ifndef CORVALE_SERVER_TYPE
#define CORVALE_SERVER_TYPE 0
#endif

// Values shared by the maker's apps; only this game's matter here.
struct AppConstant {
  // Set by AppsMan::SelectApp for the app that runs; these are this game's.
  static inline std::string GamePrefix = kGamePrefix;
  static inline std::string ScenePrefix = "Corvale_";
  static inline std::string CurrentGameName = "Corvale";

  // Seconds between two interstitials until remote configuration says otherwise.
  static constexpr int32_t DefaultAdsInterval = 30;

  // Player-record storage keys, one per app of the maker.
  static constexpr const char* CorvalePlayerKey = "tarnwell_player_key";

  // Event names, as Constant has them.
  static constexpr const char* UpdateSkin = "UpdateSkin";
  static constexpr const char* DialogPoped = "DialogPoped";
  static constexpr const char* DialogClosed = "DialogClosed";
  static constexpr const char* GameHide = "GameHide";
  static constexpr const char* GameShow = "GameShow";

  static constexpr const char* PackageName = "com.orvane.corvale";
  // Which game-server endpoint this build talks to (a build setting, Release by default).
  static constexpr ::ServerType ServerType = static_cast<::ServerType>(CORVALE_SERVER_TYPE);
  // Set by the desktop flag --server: when the url is not empty, these two stand in for url and
  // port of the chosen endpoint record ("http://127.0.0.1", "8080").
  static inline std::string ServerUrlOverride;
  static inline std::string ServerPortOverride;
  // Switches the mediation wrapper's own log on.
  static constexpr bool IsDebug = false;

  // Build settings (AppConstant.cpp): the cross-promotion file, the feedback mailbox, the
  // mediation SDK key and the ad unit ids.
  static const char* const CrossUrl;
  static const char* const FeedBackEmail;
  static const char* const MediationSdkKey;
  static const char* const AndroidBannerId;
  static const char* const AndroidInterstitialId;
  static const char* const AndroidRewardedId;
};
