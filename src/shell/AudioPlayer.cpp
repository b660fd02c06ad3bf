/*
 * Keeps a short history of requested effects, which CountPlayed searches by key.
 */
#include "shell/AudioPlayer.h"

#include <algorithm>

void AudioPlayer::PlayEffectByKey(const std::string& key, bool loop, float pitch, float volume) {
  // Only key and volume are kept; beyond 64 entries the oldest is dropped and no longer counts.
  played_.push_back({key, volume});
  while (played_.size() > kKeep) played_.pop_front();
}

void AudioPlayer::StopEffectByKey(const std::string& key, bool all) {}

void AudioPlayer::ClearAll() {}

int AudioPlayer::CountPlayed(const std::string& key) const {
  return static_cast<int>(std::count_if(played_.begin(), played_.end(), [&](const Played& p) { return p.key == key; }));
}
