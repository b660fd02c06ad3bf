#pragma once
#include <map>
#include <string>

#include "runtime/PersistentSingleton.h"

// Effects that could fire many times in a row, played at most once per gap.
class AudioHelper : public PersistentSingleton<AudioHelper> {
 public:
  float elpasedTime = 0;  // seconds of frame time since this helper was made
  std::map<std::string, float> lastPlayTimeMap;
  std::map<std::string, float> maxIntervalMap;  // fixed by each key's first request

  void Update(float deltaSeconds) override { elpasedTime += deltaSeconds; }
  // Plays the effect (short form) unless the key played less than its gap ago.
  void PlayAudio(const std::string& key, float maxInterval);
};
