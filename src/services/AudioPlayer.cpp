/*
 * Turns sound keys into nodes that carry an AudioSource, and follows them through lists of node
 * references. MakeSource loads the clip from the shared backend and builds the node; the effect
 * and music calls then start it and file it in their own list. Update prunes effects that no
 * longer play, while music tracks leave their list only through the stop calls. Nodes can be
 * destroyed from elsewhere, so each use of a list entry goes through get(), which gives null once
 * the node is gone.
 */
#include "services/AudioPlayer.h"

#include <algorithm>

#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Resources.h"
#include "runtime/Storage.h"
#include "services/AndroidUtils.h"
#include "services/AppConstant.h"

// ---- AudioSource

void AudioSource::Start() {
  // AudioPlayer plays a new source right after building it, so played_ is set by then and the clip
  // is not started a second time.
  if (playOnAwake && !played_) Play();
}

void AudioSource::Play() {
  played_ = true;
  // The old voice is given up first; otherwise its number would be overwritten and it could no
  // longer be stopped.
  Stop();
  if (clip) voice_ = backend_->Play(*clip, loop, pitch, volume_);
}

void AudioSource::Stop() {
  if (voice_) backend_->Stop(voice_);
  // Zero means no voice, which turns later pause, resume and volume calls into no-ops on the
  // backend.
  voice_ = 0;
}

void AudioSource::Pause() {
  if (voice_) backend_->Pause(voice_);
}

void AudioSource::UnPause() {
  if (voice_) backend_->Resume(voice_);
}

bool AudioSource::isPlaying() const { return voice_ && backend_->IsPlaying(voice_); }

void AudioSource::SetVolume(float v) {
  // The value is kept even without a voice, because Play hands it to the next one.
  volume_ = v;
  if (voice_) backend_->SetVolume(voice_, v);
}

// ---- AudioPlayer

const std::string& AudioPlayer::Source::name() const {
  // A shared empty string gives the returned reference something lasting to point to when the node
  // is gone.
  static const std::string none;
  rt::Node* n = node.Get();
  return n ? n->name : none;
}

void AudioPlayer::SingletonInit() {
  // The check makes repeated calls harmless, so MakeSource can call this itself and a sound may be
  // asked for before the regular init has run.
  if (!backend_) backend_ = AudioBackend::Create(rt::Engine::Get().backend());
}

std::string AudioPlayer::SoundFile(const std::string& key) {
  return rt::Resources::FilePath(AppConstant::GamePrefix + AUDIO_PREFIX + key) + ".wav";
}

AudioPlayer::Source AudioPlayer::MakeSource(const std::string& key, rt::Node* parent, bool loop, float pitch,
                                            float volume) {
  SingletonInit();
  rt::Engine& world = rt::Engine::Get();
  std::string name = AUDIO_PREFIX + key;
  rt::Node* n = world.CreateNode(name, parent);
  // The node outlives a scene change, so a click sound started just before LoadScene is not cut
  // off.
  world.DontDestroyOnLoad(n);
  // Load may give null for a bad file. The source is still built, but its Play then starts nothing
  // and its voice stays 0.
  auto* source = n->AddComponent<AudioSource>(backend_, backend_->Load(SoundFile(key)));
  source->loop = loop;
  source->pitch = pitch;
  source->playOnAwake = true;
  source->spatialBlend = 0;
  // There is no voice yet, so this only stores the volume for Play.
  source->SetVolume(volume);
  n->AddComponent<AudioData>()->name = name;
  source->enabled = true;
  return {n->Ref(), source};
}

void AudioPlayer::PlayEffectByKey(const std::string& key, bool loop, float pitch, float volume) {
  if (!IsEffectOn()) return;
  Source effect = MakeSource(key, nullptr, loop, pitch, volume);
  effects.push_back(effect);
  effect.source->Play();
  // A clip that did not load leaves no voice and is kept out of the history; its node is still in
  // `effects` and goes at the next Update.
  if (!effect.source->voice()) return;
  played_.push_back({key, volume});
  while (played_.size() > kKeep) played_.pop_front();
}

bool AudioPlayer::IsPlayingEffect(const std::string& key) const {
  std::string name = AUDIO_PREFIX + key;
  // The newest entry with this name decides alone: if it has ended, the answer is false even when
  // an older copy still sounds.
  for (auto it = effects.rbegin(); it != effects.rend(); ++it)
    if (it->name() == name) return it->get() && it->get()->isPlaying();
  return false;
}

void AudioPlayer::StopEffectByKey(const std::string& key, bool all) {
  std::string name = AUDIO_PREFIX + key;
  for (auto& effect : effects) {
    AudioSource* source = effect.get();
    if (!source || effect.name() != name) continue;
    source->Stop();
    // The list runs oldest first, so without `all` only the oldest live match is stopped. The
    // entry itself is left for Prune.
    if (!all) return;
  }
}

void AudioPlayer::StopAllEffects() {
  for (auto& effect : effects)
    if (AudioSource* source = effect.get()) source->Stop();
}

void AudioPlayer::ClearAll() {
  // The entries are moved to a second list rather than dropped, so that Update can still destroy
  // their nodes when they end.
  cleared_.insert(cleared_.end(), effects.begin(), effects.end());
  effects.clear();
}

// Newest first: a source that has ended leaves the list and its node goes.
void AudioPlayer::Prune(std::vector<Source>& list) {
  // Going backwards, an erase shifts only entries already visited: removing index 2 of 4 moves
  // index 3 and leaves 0 and 1 to come.
  for (size_t i = list.size(); i-- > 0;) {
    AudioSource* source = list[i].get();
    // Paused, stopped and never started sources all count as not playing, so they are removed here
    // too.
    if (source && source->isPlaying()) continue;
    if (source) rt::Engine::Get().Destroy(source->node());
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void AudioPlayer::Update(float) {
  Prune(effects);
  Prune(cleared_);
}

void AudioPlayer::PlayMusicByKey(const std::string& key, bool loop) {
  if (!IsMusicOn()) return;
  // Tracks hang under this player's own node, while effects are made without a parent.
  Source track = MakeSource(key, node(), loop, 1, kMusicVolume);
  musics.push_back(track);
  track.source->Play();
}

bool AudioPlayer::IsMusicPlaying() const {
  // With the switch off the answer is false whatever the tracks do.
  if (!IsMusicOn()) return false;
  return std::any_of(musics.begin(), musics.end(), [](const Source& t) { return t.get() && t.get()->isPlaying(); });
}

void AudioPlayer::PauseMusics() {
  for (auto& track : musics)
    if (AudioSource* source = track.get()) source->Pause();
}

void AudioPlayer::ResumeMusics() {
  for (auto& track : musics)
    if (AudioSource* source = track.get()) source->UnPause();
}

void AudioPlayer::StopMusic(const std::string& key) {
  std::string name = AUDIO_PREFIX + key;
  for (size_t i = musics.size(); i-- > 0;) {
    // Entries whose node is already gone are not skipped, whatever the key, so they are swept out
    // along the way.
    if (musics[i].name() != name && musics[i].get()) continue;
    if (AudioSource* source = musics[i].get()) {
      source->Stop();
      rt::Engine::Get().Destroy(source->node());
    }
    musics.erase(musics.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void AudioPlayer::StopMusics() {
  for (auto& track : musics)
    if (AudioSource* source = track.get()) {
      source->Stop();
      rt::Engine::Get().Destroy(source->node());
    }
  musics.clear();
}

// ---- switches

bool AudioPlayer::Switch(const char* key) { return !rt::Storage::HasKey(key) || rt::Storage::GetInt(key, 0) == 1; }

void AudioPlayer::SetSwitch(const char* key, bool on) { rt::Storage::SetInt(key, on ? 1 : 0); }

bool AudioPlayer::IsMusicOn() const { return Switch(kMusicOnKey); }
bool AudioPlayer::IsEffectOn() const { return Switch(kEffectOnKey); }
bool AudioPlayer::IsVibrateOn() const { return Switch(kVibrateOnKey); }
void AudioPlayer::SetMusicOn(bool on) { SetSwitch(kMusicOnKey, on); }
void AudioPlayer::SetEffectOn(bool on) { SetSwitch(kEffectOnKey, on); }
void AudioPlayer::SetVibrateOn(bool on) { SetSwitch(kVibrateOnKey, on); }

// ---- vibration

void AudioPlayer::VibrateShort() {
  if (IsVibrateOn()) AndroidUtils::Instance()->CallStatic("vibrateShort");
}

void AudioPlayer::VibrateLong() {
  if (IsVibrateOn()) AndroidUtils::Instance()->CallStatic("vibrateLong");
}

void AudioPlayer::Vibrate(const std::string& pattern) {
  if (IsVibrateOn()) AndroidUtils::Instance()->CallStatic("vibrate", pattern);
}

int AudioPlayer::CountPlayed(const std::string& key) const {
  // Counts within the kept history only, so the result cannot exceed kKeep, and older plays drop
  // out of it.
  return static_cast<int>(std::count_if(played_.begin(), played_.end(), [&](const Played& p) { return p.key == key; }));
}
