#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "services/AudioBackend.h"

struct Mix_Chunk;

// The sound device through SDL_mixer. Every voice, music included, is a chunk on its own mixer
// channel, so any number of copies play at once; channels are added when all are busy. A pitch
// other than 1 plays a resampled copy of the clip, made once per clip and pitch.
class MixerAudioBackend : public AudioBackend {
 public:
  // Opens the default sound device; null when there is none (logged).
  static std::shared_ptr<MixerAudioBackend> Open();
  ~MixerAudioBackend() override;

  bool audible() const override { return true; }
  const AudioClip* Load(const std::string& file) override;
  Voice Play(const AudioClip& clip, bool loop, float pitch, float volume) override;
  void Stop(Voice voice) override;
  void Pause(Voice voice) override;
  void Resume(Voice voice) override;
  void SetVolume(Voice voice, float volume) override;
  bool IsPlaying(Voice voice) const override;

 private:
  MixerAudioBackend() = default;
  // The voice's channel while it still owns it, else -1.
  int ChannelOf(Voice voice) const;
  int FreeChannel();
  Mix_Chunk* ChunkFor(const AudioClip& clip, float pitch);

  int frequency_ = 0;
  uint16_t format_ = 0;
  int channels_ = 0;
  std::map<std::string, AudioClip> clips_;
  std::set<std::string> failed_;
  std::vector<Mix_Chunk*> chunks_;                       // by clip id
  std::map<std::pair<int, float>, Mix_Chunk*> pitched_;  // by clip id and pitch
  std::vector<Voice> owner_;                             // voice on each channel
  std::map<Voice, int> voices_;
  Voice next_ = 1;
};
