#pragma once
#include "runtime/Component.h"

// Watches the app going to the background and coming back. The first watcher to wake brings up
// the services that must exist before anything else and stays for the whole run.
class GamePrepare : public rt::Component {
 public:
  // Set by the first watcher that wakes; later copies do nothing at wake-up. Cleared when that
  // watcher goes with the engine.
  static inline bool _inited = false;
  // The last pause state seen.
  bool mPaused = false;

  void Awake() override;
  void OnDestroy() override;

  // From the window: true when it loses focus or is minimised, false when it comes back.
  void OnApplicationPause(bool paused);

  // The watcher that receives the window's pause notifications; null before start-up.
  static GamePrepare* Current() { return current_; }

 private:
  static inline GamePrepare* current_ = nullptr;
};
