#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/Engine.h"

// A loaded sound. Owned by the backend that loaded it and valid as long as that backend lives.
struct AudioClip {
  std::string file;
  double seconds = 0;  // length at pitch 1
  int id = 0;          // the backend's own handle
};

// What AudioSource plays on: the sound device (SDL_mixer) in a window, the silent backend when
// headless. Both behave the same to the caller; only one makes a sound. Main thread only.
class AudioBackend {
 public:
  // One playing copy of a clip; 0 is none.
  using Voice = uint64_t;

  // The mixer for Backend::Window (silent when no sound device opens), the silent backend otherwise.
  static std::shared_ptr<AudioBackend> Create(rt::Backend engineBackend);

  virtual ~AudioBackend() = default;
  virtual bool audible() const = 0;
  // The clip in `file`, loaded once. Null when the file is missing or unreadable; that is logged
  // once per file.
  virtual const AudioClip* Load(const std::string& file) = 0;
  // Starts a copy from the beginning; 0 when it could not start (logged).
  virtual Voice Play(const AudioClip& clip, bool loop, float pitch, float volume) = 0;
  // Stopping forgets the voice; a stopped or unknown voice ignores every call.
  virtual void Stop(Voice voice) = 0;
  virtual void Pause(Voice voice) = 0;
  virtual void Resume(Voice voice) = 0;
  virtual void SetVolume(Voice voice, float volume) = 0;
  // Sounding now: started, not paused, not stopped, not at its end.
  virtual bool IsPlaying(Voice voice) const = 0;

 protected:
  // Volume within [0, 1]; a pitch that is not above 0 (or not a number) plays at 1, logged.
  static float ClampVolume(float volume);
  static float SanePitch(float pitch);
};
