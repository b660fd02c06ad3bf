#include "flow/HttpMan.h"

#include <string>

#include "runtime/Engine.h"
#include "runtime/Log.h"

void HttpMan::AddLevelWinCount(int levelId, std::function<void(bool)> resultAction) {
  rt::LogInfo("HttpMan: not connected; win count of level " + std::to_string(levelId) + " not sent");
  rt::LogInfo("win level result:False");
  if (resultAction) rt::Delay(0, [resultAction] { resultAction(false); });
}

void HttpMan::AddChallengeLevelCount(int levelId, std::function<void(bool)> resultAction) {
  rt::LogInfo("HttpMan: not connected; play count of level " + std::to_string(levelId) + " not sent");
  if (resultAction) rt::Delay(0, [resultAction] { resultAction(false); });
}
