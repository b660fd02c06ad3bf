#pragma once
#include "shell/PersistentSingleton.h"

// The platform's in-app review. Minimal form: requests are counted and logged.
class RateManager : public PersistentSingleton<RateManager> {
 public:
  int reviewRequests = 0;

  bool LaunchAppReview();
};
