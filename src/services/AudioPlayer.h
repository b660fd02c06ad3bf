#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Node.h"
#include "runtime/PersistentSingleton.h"
#include "services/AudioBackend.h"

// Plays one clip on a node, always 2D. Stops when its node is destroyed.
class AudioSource : public rt::Component {
 public:
  AudioSource(std::shared_ptr<AudioBackend> backend, const AudioClip* clip)
      : clip(clip), backend_(std::move(backend)) {}

  const AudioClip* clip = nullptr;  // belongs to the backend, which this source keeps alive
  bool loop = false;
  float pitch = 1;
  bool playOnAwake = true;  // plays when it starts unless played already
  float spatialBlend = 0;   // 2D

  void Start() override;
  void OnDestroy() override { Stop(); }

  // Starts the clip from its beginning (a playing copy is stopped first). Without a clip: nothing.
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const;
  float volume() const { return volume_; }
  void SetVolume(float v);
  AudioBackend::Voice voice() const { return voice_; }

 private:
  std::shared_ptr<AudioBackend> backend_;
  float volume_ = 1;
  AudioBackend::Voice voice_ = 0;
  bool played_ = false;
};

// Marks a sound's node with the sound's full name, "Sounds/" + key.
class AudioData : public rt::Component {
 public:
  std::string name;
};

// Sound effects and looping music by key, the player's sound, music and vibration switches, and
// vibration through the native side. Effects are cleaned up the frame after they end; music
// stays until stopped. Plays silently when headless, with the same timing.
class AudioPlayer : public PersistentSingleton<AudioPlayer> {
 public:
  static constexpr const char* AUDIO_PREFIX = "Sounds/";
  // Switches in storage: 1 on, anything else off, missing on.
  static constexpr const char* kMusicOnKey = "music_on";
  static constexpr const char* kEffectOnKey = "effect_on";
  static constexpr const char* kVibrateOnKey = "vibrate_on";
  static constexpr float kMusicVolume = 0.6f;

  // A sound's node and its source; empty once the node is destroyed.
  struct Source {
    rt::NodeRef node;
    AudioSource* source = nullptr;
    AudioSource* get() const { return node.Get() ? source : nullptr; }
    const std::string& name() const;
  };

  struct Played {
    std::string key;
    float volume = 1;
  };
  static constexpr size_t kKeep = 64;

  void SingletonInit() override;
  void Update(float deltaSeconds) override;

  // Effects.
  void PlayEffectByKey(const std::string& key, bool loop = false, float pitch = 1, float volume = 1);
  void PlaySound(const std::string& key, float volume = 1) { PlayEffectByKey(key, false, 1, volume); }
  bool IsPlayingEffect(const std::string& key) const;
  void StopEffectByKey(const std::string& key, bool all = false);
  void StopAllEffects();
  // Forgets every effect without stopping it (scene teardown): each plays on to its end, out of
  // reach of the stops above, and is then cleaned up.
  void ClearAll();

  // Music.
  void PlayMusicByKey(const std::string& key, bool loop = true);
  bool IsMusicPlaying() const;
  void PauseMusics();
  void ResumeMusics();
  void StopMusic(const std::string& key);
  void StopMusics();

  // Switches; setting one only stores it (the settings dialog pauses or resumes music itself).
  bool IsMusicOn() const;
  bool IsEffectOn() const;
  bool IsVibrateOn() const;
  void SetMusicOn(bool on);
  void SetEffectOn(bool on);
  void SetVibrateOn(bool on);

  // Native "vibrateShort", "vibrateLong", "vibrate" with a pattern name; only when vibration is on.
  void VibrateShort();
  void VibrateLong();
  void Vibrate(const std::string& pattern);

  // The sound file of a key: AppConstant::GamePrefix + "Sounds/" + key + ".wav" under the assets.
  static std::string SoundFile(const std::string& key);
  AudioBackend& backend() const { return *backend_; }

  // Effects started and not yet cleaned up, oldest first; music tracks, oldest first.
  std::vector<Source> effects;
  std::vector<Source> musics;

  // The last kKeep effects started, oldest first.
  const std::deque<Played>& played() const { return played_; }
  int CountPlayed(const std::string& key) const;
  void ClearPlayed() { played_.clear(); }

 private:
  Source MakeSource(const std::string& key, rt::Node* parent, bool loop, float pitch, float volume);
  static bool Switch(const char* key);
  static void SetSwitch(const char* key, bool on);
  static void Prune(std::vector<Source>& list);

  std::shared_ptr<AudioBackend> backend_;
  std::vector<Source> cleared_;  // forgotten by ClearAll, destroyed when they end
  std::deque<Played> played_;
};
