/*
 * Drops a request that comes too soon after the key's last accepted one; the time is noted before
 * AudioPlayer checks its effect switch.
 */
#include "services/AudioHelper.h"

#include "services/AudioPlayer.h"

void AudioHelper::PlayAudio(const std::string& key, float maxInterval) {
  float gap = maxIntervalMap.try_emplace(key, maxInterval).first->second;
  if (auto last = lastPlayTimeMap.find(key); last != lastPlayTimeMap.end() && elpasedTime - last->second < gap) return;
  lastPlayTimeMap[key] = elpasedTime;
  AudioPlayer::Instance()->PlayEffectByKey(key);
}
