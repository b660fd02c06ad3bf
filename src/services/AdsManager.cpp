/*
 * Decides when banner, interstitial and rewarded ads may appear and hands accepted requests to
 * MediationManager. ShowInterstitial passes a series of gates and keeps the caller's callback,
 * which the mediation events run once the ad is dismissed or fails to display.
 * enabledInterstitialAd is the shared lock: starting either kind of full-screen ad clears it and
 * its dismissal sets it again. Init has to run before any request, because it fills adPlaceMap and
 * registers those events. All times are compared in milliseconds.
 */
#include "services/AdsManager.h"

#include <string>

#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/SystemInfo.h"
#include "services/AnalyseManager.h"
#include "services/AppConstant.h"
#include "services/MediationManager.h"
#include "services/RunningGame.h"
#include "services/Utils.h"

namespace {
// Init walks this list, so a new AdsPlace value must be added here as well to get an interval and
// a starting time.
constexpr AdsPlace kPlaces[] = {AdsPlace::Pass, AdsPlace::Home, AdsPlace::BackGround, AdsPlace::Refresh};

// The system language by name, as analytics lists it ("English", "German", ...).
std::string LanguageName(const std::string& code) {
  static const std::map<std::string, std::string> names = {
      {"af", "Afrikaans"},  {"ar", "Arabic"},    {"be", "Belarusian"},    {"bg", "Bulgarian"}, {"ca", "Catalan"},
      {"cs", "Czech"},      {"da", "Danish"},    {"de", "German"},        {"el", "Greek"},     {"en", "English"},
      {"es", "Spanish"},    {"et", "Estonian"},  {"eu", "Basque"},        {"fa", "Persian"},   {"fi", "Finnish"},
      {"fo", "Faroese"},    {"fr", "French"},    {"he", "Hebrew"},        {"hi", "Hindi"},     {"hu", "Hungarian"},
      {"id", "Indonesian"}, {"is", "Icelandic"}, {"it", "Italian"},       {"ja", "Japanese"},  {"ko", "Korean"},
      {"lt", "Lithuanian"}, {"lv", "Latvian"},   {"ms", "Malay"},         {"nb", "Norwegian"}, {"nl", "Dutch"},
      {"no", "Norwegian"},  {"pl", "Polish"},    {"pt", "Portuguese"},    {"ro", "Romanian"},  {"ru", "Russian"},
      {"sk", "Slovak"},     {"sl", "Slovenian"}, {"sr", "SerboCroatian"}, {"sv", "Swedish"},   {"th", "Thai"},
      {"tr", "Turkish"},    {"uk", "Ukrainian"}, {"vi", "Vietnamese"},    {"zh", "Chinese"}};
  auto it = names.find(code);
  // Only the exact codes in the table match; a code with a region, such as "en-US", gives
  // "Unknown".
  return it == names.end() ? "Unknown" : it->second;
}
}  // namespace

std::string AdsPlaceEnumName(AdsPlace place) {
  switch (place) {
    case AdsPlace::Pass: return "Pass";
    case AdsPlace::Home: return "Home";
    case AdsPlace::BackGround: return "BackGround";
    case AdsPlace::Refresh: return "Refresh";
  }
  // Reached only by a value outside the enum, which is then logged as its number.
  return std::to_string(static_cast<int>(place));
}

// This spelling goes into analytics events, while AdsPlaceEnumName supplies the one for the log.
std::string AdsManager::GetAdsPlaceName(AdsPlace place) {
  switch (place) {
    case AdsPlace::Pass: return "pass";
    case AdsPlace::Home: return "home";
    case AdsPlace::BackGround: return "background";
    case AdsPlace::Refresh: return "refresh";
  }
  return "default";
}

int64_t AdsManager::Now() { return Utils::GetCurrentTime(); }

int AdsManager::PlayerLevel() { return RunningGame::Get().PlayerLevel(); }

void AdsManager::Init(int32_t defaultIntervalSeconds) {
  MediationManager* mm = MediationManager::Instance();
  mm->Init(AppConstant::AndroidBannerId, AppConstant::AndroidInterstitialId, AppConstant::AndroidRewardedId);

  // Every place starts its interval now: no interstitial right after start-up.
  int64_t now = Now();
  // Intervals arrive in seconds and are kept in milliseconds: 30 becomes 30000.
  for (AdsPlace place : kPlaces) adPlaceMap[place] = AdPlaceInfo{defaultIntervalSeconds * 1000, now};

  // The handlers capture this, so the manager must outlive their use. They are appended, so a
  // second Init would make each event run twice and count ads double.
  mm->OnInterstitialAdDismissed.push_back([this](const platform::AdInfo& info) { OnAdFinished(info); });
  mm->OnInterstitialAdDisplayed.push_back([this](const platform::AdInfo&) { PauseAudio(); });
  mm->OnInterstitialAdFailDisplayed.push_back([this](const platform::AdInfo& info) { OnAdFailDisplay(info); });
  mm->OnRewardedDismissed.push_back([this](const platform::AdInfo& info) { OnShowVideoAdEnd(info); });
  mm->OnRewardedDisplayed.push_back([this](const platform::AdInfo& info) { OnShowVideoAdBegin(info); });
}

void AdsManager::SetAdInterval(int32_t seconds) {
  // lastShowTime is left alone, so a wait already running is measured against the new interval at
  // once.
  for (auto& [place, info] : adPlaceMap) info.interval = seconds * 1000;
}

// Banner.

void AdsManager::ShowBannerAd(const std::string& placement) {
  if (PlayerLevel() < bannerAdsLimitLevel) return;
  MediationManager* mm = MediationManager::Instance();
  // Any placement other than "top" goes to the bottom.
  mm->UpdateBannerPos(placement == "top" ? platform::BannerPosition::TopCenter
                                         : platform::BannerPosition::BottomCenter);
  mm->ShowBanner();
}

void AdsManager::RemoveBannerAd(const std::string&) { MediationManager::Instance()->HideBanner(); }

// Interstitials.

bool AdsManager::IsInterstitialAdReady(const std::string&) {
  return MediationManager::Instance()->IsInterstitialReady();
}

// The player's level alone decides; the place makes no difference.
bool AdsManager::CanShowInterstitial(AdsPlace) { return PlayerLevel() >= interstitialAdsLimitLevel; }

bool AdsManager::IsInterstitialDisabled() { return Now() < disableInterstitialTime; }

// Replaces the previous end time instead of adding to it.
void AdsManager::DisableInterstitialWithTime(int64_t seconds) { disableInterstitialTime = Now() + seconds * 1000; }

// Restarts the place's interval without showing an ad.
void AdsManager::SetInterstitialShowed(AdsPlace place) { adPlaceMap[place].lastShowTime = Now(); }

// True means the ad was handed over and endCallback will follow from a mediation event. On false
// the callback is not kept, so the caller has to carry on by itself.
bool AdsManager::ShowInterstitial(AdsPlace place, std::function<void()> endCallback) {
  if (!CanShowInterstitial(place) || !enabledInterstitialAd || IsInterstitialDisabled()) return false;

  AdPlaceInfo& info = adPlaceMap[place];
  int64_t now = Now();
  std::string name = AdsPlaceEnumName(place);
  rt::LogInfo("AdsManager showInterstitial place:" + name + ", interval:" + std::to_string(info.interval) +
              ",current interval:" + std::to_string(now - info.lastShowTime));
  // Pacing for this place alone: with an interval of 30000 and a last show at 100000, a request at
  // 120000 is refused and one at 130000 passes.
  if (now - info.lastShowTime < info.interval) return false;
  // This gap is shared by all places, so two different places cannot show ads back to back.
  if (now - lastInterstitialTime < kMinInterstitialGapMs) {
    rt::LogInfo("AdsManager showInterstitial interval less than 5 seconds");
    return false;
  }
  if (now - lastRewardedTime < kMinInterstitialGapMs) {
    rt::LogInfo("AdsManager showInterstitial rewarded video disable interstitial 5 seconds");
    return false;
  }

  MediationManager* mm = MediationManager::Instance();
  // Checked after the pacing gates, so the event counts only requests that would otherwise have
  // gone ahead.
  if (!mm->IsInterstitialReady()) {
    AnalyseManager::Instance()->TrackEvent("WatchISNotPrepared",
                                           {{"name", GetAdsPlaceName(place)},
                                            {"region", rt::SystemInfo::Region()},
                                            {"language", LanguageName(rt::SystemInfo::Language())},
                                            {"model", rt::SystemInfo::DeviceModel()}});
    rt::LogInfo("AdsManager showInterstitial place:" + name + ", ad not ready");
    return false;
  }

  info.lastShowTime = now;
  lastInterstitialTime = now;
  // Kept for OnAdFinished, which restarts this place's interval and names it in the end event.
  currentPlace = place;
  rt::LogInfo("AdsManager showInterstitial place:" + name + " showed");
  AnalyseManager::Instance()->TrackEvent("WatchISSourceStart",
                                         {{"name", GetAdsPlaceName(place)}, {"game", currentGameName}});
  // The lock and the callback are set before the SDK call, so an event raised during the call
  // already finds them in place.
  enabledInterstitialAd = false;
  interstitialFinishAction = std::move(endCallback);
  try {
    mm->ShowInterstitial("default");
  } catch (const std::exception& e) {
    // The SDK could not show it: the caller carries on as with no ad; the attempt still counts
    // for the pacing.
    rt::LogWarn(std::string("AdsManager showInterstitial failed: ") + e.what());
    // Undoes the lock, which would otherwise refuse later interstitials, and drops the callback
    // because the caller is told false.
    enabledInterstitialAd = true;
    interstitialFinishAction = nullptr;
    return false;
  }
  return true;
}

void AdsManager::RunFinishAction() {
  auto action = std::move(interstitialFinishAction);
  // A moved-from std::function has an unspecified value, hence the explicit null. Clearing it
  // before the call ensures the action runs at most once.
  interstitialFinishAction = nullptr;
  if (action) action();
}

void AdsManager::OnAdFinished(const platform::AdInfo& info) {
  if (adListener) adListener->OnInterstitialAdEnd(info.networkName);
  RunningGame::Get().CountInterstitialAd();
  // The lock is still held here, so an action that calls ShowInterstitial gets false.
  RunFinishAction();
  // The interval counts from the end of the ad.
  adPlaceMap[currentPlace].lastShowTime = Now();
  AnalyseManager::Instance()->TrackEvent("WatchISSourceEnd",
                                         {{"name", GetAdsPlaceName(currentPlace)}, {"game", currentGameName}});
  enabledInterstitialAd = true;
  ResumeAudio();
}

// The caller was already told true, so its action must still run. The ad is not counted, and the
// interval goes on from the time of the attempt.
void AdsManager::OnAdFailDisplay(const platform::AdInfo& info) {
  if (adListener) adListener->OnInterstitialAdEnd(info.networkName);
  RunFinishAction();
  enabledInterstitialAd = true;
  ResumeAudio();
}

// Rewarded videos.

bool AdsManager::IsRewardVideoReady() { return MediationManager::Instance()->IsRewardedReady(); }

void AdsManager::ShowRewardVideoAd(const std::string& placement) {
  // Returns without telling the listener, so callers that need to react should ask
  // IsRewardVideoReady first.
  if (!IsRewardVideoReady()) return;
  enabledInterstitialAd = false;
  MediationManager::Instance()->ShowRewardedVideo([this](bool isRewarded) { OnVideoAdFinished(isRewarded); },
                                                  placement);
}

void AdsManager::OnShowVideoAdBegin(const platform::AdInfo&) {
  rt::LogInfo("AdsManager OnShowVideoAdBegin");
  if (adListener) adListener->OnShowVideoAdBegin();
  PauseAudio();
}

// Receives the outcome only; releasing the lock and resuming the audio are left to
// OnShowVideoAdEnd. A video without a reward is reported to the listener but not counted.
void AdsManager::OnVideoAdFinished(bool isRewarded) {
  rt::LogInfo("NativeCallBack OnVideoAdFinished");
  if (adListener) adListener->OnRewardedVideoFinished(isRewarded);
  if (isRewarded) RunningGame::Get().CountRewardedAd();
}

void AdsManager::OnShowVideoAdEnd(const platform::AdInfo&) {
  if (adListener) adListener->OnShowVideoAdEnd();
  enabledInterstitialAd = true;
  // Interstitials are held back twice after a video: by this block, and by lastRewardedTime, which
  // ShowInterstitial compares with its minimum gap.
  DisableInterstitialWithTime(kRewardedBlockSeconds);
  lastRewardedTime = Now();
  ResumeAudio();
}

// Audio around videos.

void AdsManager::PauseAudio() {
  // Set again only if music is on now, so ResumeAudio does not start music the player has switched
  // off. Each audio hook is tested before use because it may be unset.
  canResumeMusic = false;
  if (audio.isEffectOn && audio.isEffectOn() && audio.stopAllEffects) audio.stopAllEffects();
  if (audio.isMusicOn && audio.isMusicOn()) {
    canResumeMusic = true;
    if (audio.pauseMusics) audio.pauseMusics();
  }
}

void AdsManager::ResumeAudio() {
  if (canResumeMusic && audio.resumeMusics) audio.resumeMusics();
  // Cleared so that a second call without a new pause does nothing.
  canResumeMusic = false;
}
