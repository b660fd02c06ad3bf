#pragma once
#include <functional>

#include "shell/PersistentSingleton.h"

// The game-server client. Minimal form: not connected yet; each request is logged and answers
// false through its callback on the next frame.
class HttpMan : public PersistentSingleton<HttpMan> {
 public:
  // One more win of the server level; the callback may be absent.
  void AddLevelWinCount(int levelId, std::function<void(bool)> resultAction);
  // One more play of the server level; the callback may be absent.
  void AddChallengeLevelCount(int levelId, std::function<void(bool)> resultAction);
};
