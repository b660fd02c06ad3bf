/*
 * Stands in for a sound device by doing arithmetic on the game clock. Load measures a WAV file
 * once and keeps the clip, and Play turns that clip into a numbered voice that holds only its
 * start time and pause totals. Nothing ticks: Elapsed works out the position from those times
 * whenever IsPlaying or Voices asks. A voice that has run out therefore stays in voices_ until
 * Stop erases it.
 */
#include "services/AudioBackendSilent.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <filesystem>

#include "runtime/Log.h"

double SilentAudioBackend::WavSeconds(const std::string& file, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = "no such file";
    return -1;
  }
  SDL_AudioSpec spec;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  // From here on -1 is the failure mark, so a readable file with no samples still counts as a
  // success of 0 seconds.
  if (!SDL_LoadWAV(file.c_str(), &spec, &buffer, &length)) {
    error = SDL_GetError();
    return -1;
  }
  // Only the byte length matters, so the samples are released at once.
  SDL_FreeWAV(buffer);
  // For example 44100 Hz, 2 channels and 16 bits give 44100 * 2 * 2 = 176400 bytes per second, so
  // 352800 bytes last 2 seconds.
  double bytesPerSecond = double(spec.freq) * spec.channels * (SDL_AUDIO_BITSIZE(spec.format) / 8);
  if (bytesPerSecond <= 0) {
    error = "no sample rate";
    return -1;
  }
  return length / bytesPerSecond;
}

const AudioClip* SilentAudioBackend::Load(const std::string& file) {
  if (auto it = clips_.find(file); it != clips_.end()) return &it->second;
  // A file that failed once is not tried again, which also keeps its error from being logged on
  // each request.
  if (failed_.count(file)) return nullptr;
  std::string error;
  double seconds = WavSeconds(file, error);
  if (seconds < 0) {
    failed_.insert(file);
    rt::LogError("audio: cannot load sound " + file + ": " + error);
    return nullptr;
  }
  // Map entries do not move when others are added, so the returned pointer stays good while the
  // clip is in clips_. The size already counts the new entry, so ids start at 1.
  AudioClip& clip = clips_[file];
  clip.file = file;
  clip.seconds = seconds;
  clip.id = static_cast<int>(clips_.size());
  return &clip;
}

int64_t SilentAudioBackend::Now() { return rt::Engine::Exists() ? rt::Engine::Get().NowMicros() : 0; }

// While paused the clock is held at pausedAt. Example: started at 1000000, now 4000000, 1000000
// spent paused, pitch 1.5: 2000000 µs become 2 s, times 1.5 is 3 s of clip.
double SilentAudioBackend::Elapsed(const Live& v) const {
  int64_t end = v.pausedAt >= 0 ? v.pausedAt : Now();
  return (end - v.started - v.pausedFor) / 1e6 * v.pitch;
}

bool SilentAudioBackend::Sounding(const Live& v) const {
  // A loop of zero length counts as silent, otherwise a source holding it would never be seen to
  // end.
  return v.pausedAt < 0 && (v.loop ? v.clip->seconds > 0 : Elapsed(v) < v.clip->seconds);
}

AudioBackend::Voice SilentAudioBackend::Play(const AudioClip& clip, bool loop, float pitch, float volume) {
  Voice voice = next_++;
  voices_[voice] = Live{&clip, loop, SanePitch(pitch), ClampVolume(volume), Now()};
  return voice;
}

void SilentAudioBackend::Stop(Voice voice) { voices_.erase(voice); }

void SilentAudioBackend::Pause(Voice voice) {
  auto it = voices_.find(voice);
  if (it != voices_.end() && it->second.pausedAt < 0) it->second.pausedAt = Now();
}

void SilentAudioBackend::Resume(Voice voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end() || it->second.pausedAt < 0) return;
  // The finished pause is added to the total, so Elapsed goes on from the place where it stopped.
  it->second.pausedFor += Now() - it->second.pausedAt;
  it->second.pausedAt = -1;
}

void SilentAudioBackend::SetVolume(Voice voice, float volume) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = ClampVolume(volume);
}

bool SilentAudioBackend::IsPlaying(Voice voice) const {
  auto it = voices_.find(voice);
  return it != voices_.end() && Sounding(it->second);
}

std::vector<SilentAudioBackend::VoiceInfo> SilentAudioBackend::Voices() const {
  std::vector<VoiceInfo> out;
  for (auto& [voice, v] : voices_) {
    double at = Elapsed(v);
    double length = v.clip->seconds;
    // A loop wraps, so 5 s into a 2 s clip reads as 1 s; a single run is held at the clip's end.
    if (v.loop && length > 0)
      at = std::fmod(at, length);
    else if (at > length)
      at = length;
    out.push_back({voice, v.clip->file, v.loop, v.pitch, v.volume, v.pausedAt >= 0, Sounding(v), at});
  }
  return out;
}
