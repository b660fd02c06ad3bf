#pragma once
#include <deque>
#include <string>

#include "shell/PersistentSingleton.h"

// Sound effects by key. Minimal for now: no audio device; every effect asked for is recorded.
class AudioPlayer : public PersistentSingleton<AudioPlayer> {
 public:
  struct Played {
    std::string key;
    float volume = 1;
  };
  static constexpr size_t kKeep = 64;

  void PlayEffectByKey(const std::string& key, bool loop = false, float pitch = 1, float volume = 1);
  void PlaySound(const std::string& key, float volume = 1) { PlayEffectByKey(key, false, 1, volume); }
  void StopEffectByKey(const std::string& key, bool all = false);
  void ClearAll();

  // The last kKeep effects played, oldest first.
  const std::deque<Played>& played() const { return played_; }
  int CountPlayed(const std::string& key) const;
  void ClearPlayed() { played_.clear(); }

 private:
  std::deque<Played> played_;
};
