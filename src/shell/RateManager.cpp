/*
 * Counts and logs a review request, then reports true.
 */
#include "shell/RateManager.h"

#include "runtime/Log.h"

bool RateManager::LaunchAppReview() {
  ++reviewRequests;
  rt::LogInfo("RateManager: in-app review requested");
  return true;
}
