#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "services/AudioBackend.h"

// Plays nothing, but keeps time like a sound device would: a clip runs for its length (divided by
// its pitch) on the game clock, pauses hold its place, loops never end. Clips are WAV files; they
// are read for their length, so a missing or broken file fails here as it would with sound.
class SilentAudioBackend : public AudioBackend {
 public:
  struct VoiceInfo {
    Voice voice = 0;
    std::string file;
    bool loop = false;
    float pitch = 1;
    float volume = 1;
    bool paused = false;
    bool playing = false;
    double position = 0;  // seconds into the clip at pitch 1, wrapped for loops
  };

  bool audible() const override { return false; }
  const AudioClip* Load(const std::string& file) override;
  Voice Play(const AudioClip& clip, bool loop, float pitch, float volume) override;
  void Stop(Voice voice) override;
  void Pause(Voice voice) override;
  void Resume(Voice voice) override;
  void SetVolume(Voice voice, float volume) override;
  bool IsPlaying(Voice voice) const override;

  // Voices not yet stopped, oldest first (a finished one stays until its source stops it).
  std::vector<VoiceInfo> Voices() const;
  // Reads a WAV file's length in seconds; negative when the file cannot be read (`error` says why).
  static double WavSeconds(const std::string& file, std::string& error);

 private:
  struct Live {
    const AudioClip* clip = nullptr;
    bool loop = false;
    float pitch = 1;
    float volume = 1;
    int64_t started = 0;    // game time, µs
    int64_t pausedAt = -1;  // game time of the pause, -1 when running
    int64_t pausedFor = 0;  // µs spent paused so far
  };
  static int64_t Now();
  double Elapsed(const Live& v) const;  // seconds of clip played at pitch 1
  bool Sounding(const Live& v) const;

  std::map<std::string, AudioClip> clips_;
  std::set<std::string> failed_;
  std::map<Voice, Live> voices_;
  Voice next_ = 1;
};
