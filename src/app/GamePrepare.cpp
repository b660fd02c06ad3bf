/*
 * Brings up the first services and passes the window's pause changes on to them. The first watcher
 * to wake claims the static flag and pointer, survives scene changes and installs the engine's
 * pause hook; its destruction clears all three again. Later watchers find the flag set and stay
 * idle.
 */
#include "app/GamePrepare.h"

#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "services/AdsManager.h"
#include "services/AppsMan.h"
#include "services/AudioPlayer.h"
#include "services/Constant.h"
#include "services/NativeCallBack.h"
#include "services/NotificationManager.h"
#include "services/TTEventDispatcher.h"

namespace {
// The ads and app managers reach the sounds through hooks; this is where they are joined.
void ConnectAudio() {
  AdsManager::Audio& ads = AdsManager::Instance()->audio;
  // The first hook stands for the whole set: if it is already filled, none of the five is
  // replaced.
  if (!ads.isEffectOn) {
    ads.isEffectOn = [] { return AudioPlayer::Instance()->IsEffectOn(); };
    ads.isMusicOn = [] { return AudioPlayer::Instance()->IsMusicOn(); };
    ads.stopAllEffects = [] { AudioPlayer::Instance()->StopAllEffects(); };
    ads.pauseMusics = [] { AudioPlayer::Instance()->PauseMusics(); };
    ads.resumeMusics = [] { AudioPlayer::Instance()->ResumeMusics(); };
  }
  AppsMan::Music& apps = AppsMan::Instance()->music;
  if (!apps.isPlaying) {
    apps.isPlaying = [] { return AudioPlayer::Instance()->IsMusicPlaying(); };
    apps.stop = [] { AudioPlayer::Instance()->StopMusics(); };
  }
}
}  // namespace

void GamePrepare::Awake() {
  if (_inited) return;
  _inited = true;
  rt::Engine& engine = rt::Engine::Get();
  engine.DontDestroyOnLoad(node());
  current_ = this;
  // The hook captures no watcher and looks up current_ at each call, so it does nothing once the
  // pointer is cleared.
  engine.onApplicationPause = [](bool paused) {
    if (current_) current_->OnApplicationPause(paused);
  };
  rt::LogInfo("startup: NativeCallBack.Create");
  NativeCallBack::Create();
  // Joined before AppsMan.Init, so the music hooks are already there when it runs.
  ConnectAudio();
  rt::LogInfo("startup: AppsMan.Init");
  AppsMan::Instance()->Init();
  rt::LogInfo("startup: NotificationManager.UnscheduleNotification");
  NotificationManager::Instance()->UnscheduleNotification();
}

void GamePrepare::OnDestroy() {
  // A later copy never became current_, so its end must not clear the state of the first watcher.
  if (current_ != this) return;
  // The first watcher lives as long as the app does: it goes when the engine does, and the next
  // engine starts up afresh.
  rt::LogInfo("GamePrepare: quit");
  current_ = nullptr;
  _inited = false;
  if (rt::Engine::Exists()) rt::Engine::Get().onApplicationPause = nullptr;
}

void GamePrepare::OnApplicationPause(bool paused) {
  rt::LogInfo(std::string("GamePrepare: pause ") + (paused ? "true" : "false"));
  // Acts on changes only. Two "true" calls in a row schedule the reminders once, and a first
  // "false" does nothing because mPaused starts as false.
  if (paused == mPaused) return;
  mPaused = paused;
  if (paused) {
    NotificationManager::Instance()->ScheduleReminders();
    TTEventDispatcher::Instance()->DispatchEvent(Constant::GameHide);
    AppsMan::Instance()->FlushTrackLog();
  } else {
    NotificationManager::Instance()->UnscheduleNotification();
    TTEventDispatcher::Instance()->DispatchEvent(Constant::GameShow);
  }
}
