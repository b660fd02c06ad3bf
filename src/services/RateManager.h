#pragma once
#include "runtime/PersistentSingleton.h"

// The platform's in-app review prompt.
class RateManager : public PersistentSingleton<RateManager> {
 public:
  // Review prompts asked for in this run.
  int reviewRequests = 0;

  // Asks the native side for the review prompt ("launchAppReview"); always true.
  bool LaunchAppReview();
};
