/*
 * Counts and logs each review request, then passes it on without reading an outcome.
 */
#include "services/RateManager.h"

#include "runtime/Log.h"
#include "services/AndroidUtils.h"

bool RateManager::LaunchAppReview() {
  ++reviewRequests;
  rt::LogInfo("RateManager: in-app review requested");
  AndroidUtils::Instance()->CallStatic("launchAppReview");
  return true;
}
