/*
 * Plays clips on SDL_mixer channels and hands out voice numbers for them. Load decodes a file into
 * chunks_, and the clip's id is its index there. Play picks the chunk for the pitch, takes an idle
 * channel and records the pair in owner_ and voices_. Later calls find the channel through
 * ChannelOf, so the two tables have to change together.
 */
#include "services/AudioBackendMixer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "runtime/Log.h"

namespace {
constexpr int kFrequency = 44100;
constexpr int kFirstChannels = 16;

// Maps 0 to 1 onto the mixer's 0 to 128, so 0.5 gives 64; callers clamp first.
int MixVolume(float volume) { return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)); }
}  // namespace

std::shared_ptr<MixerAudioBackend> MixerAudioBackend::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    rt::LogWarn(std::string("audio: SDL audio unavailable: ") + SDL_GetError());
    return nullptr;
  }
  if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    rt::LogWarn(std::string("audio: cannot open the sound device: ") + Mix_GetError());
    // Balances the SDL_InitSubSystem above, since no object exists yet whose destructor would do
    // it.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::shared_ptr<MixerAudioBackend> mixer(new MixerAudioBackend());
  // The device may open with another rate or channel count than requested; clip lengths and
  // resampling need the real values.
  Mix_QuerySpec(&mixer->frequency_, &mixer->format_, &mixer->channels_);
  mixer->owner_.assign(Mix_AllocateChannels(kFirstChannels), 0);
  rt::LogInfo("audio: " + std::string(SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?") + " " +
              std::to_string(mixer->frequency_) + " Hz, " + std::to_string(mixer->channels_) + " channels");
  return mixer;
}

MixerAudioBackend::~MixerAudioBackend() {
  // Channels must stop before the chunks are freed, as the mixer still reads the samples of a
  // playing one. Resampled copies own separate buffers, so both tables are freed.
  Mix_HaltChannel(-1);
  for (auto& [key, chunk] : pitched_) Mix_FreeChunk(chunk);
  for (Mix_Chunk* chunk : chunks_) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const AudioClip* MixerAudioBackend::Load(const std::string& file) {
  if (auto it = clips_.find(file); it != clips_.end()) return &it->second;
  // A failed file is remembered, so it is neither tried nor logged again, even if it appears
  // later.
  if (failed_.count(file)) return nullptr;
  std::error_code ec;
  Mix_Chunk* chunk = nullptr;
  std::string error = "no such file";
  if (std::filesystem::is_regular_file(file, ec) && !(chunk = Mix_LoadWAV(file.c_str()))) error = Mix_GetError();
  if (!chunk) {
    failed_.insert(file);
    rt::LogError("audio: cannot load sound " + file + ": " + error);
    return nullptr;
  }
  chunks_.push_back(chunk);
  // Map nodes stay in place when others are added, so the returned pointer survives later loads.
  AudioClip& clip = clips_[file];
  clip.file = file;
  clip.id = static_cast<int>(chunks_.size()) - 1;
  // At 44100 Hz, 2 channels and 16 bits this is 176400 bytes a second, so a chunk of 352800 bytes
  // lasts 2 seconds.
  double bytesPerSecond = double(frequency_) * channels_ * (SDL_AUDIO_BITSIZE(format_) / 8);
  clip.seconds = bytesPerSecond > 0 ? chunk->alen / bytesPerSecond : 0;
  return &clip;
}

// A copy of the clip resampled so that it plays `pitch` times faster (and higher).
Mix_Chunk* MixerAudioBackend::ChunkFor(const AudioClip& clip, float pitch) {
  Mix_Chunk* base = chunks_.at(clip.id);
  if (pitch == 1) return base;
  auto key = std::make_pair(clip.id, pitch);
  if (auto it = pitched_.find(key); it != pitched_.end()) return it->second;
  SDL_AudioCVT cvt;
  // The samples are declared to have a higher rate than they do: at pitch 2 they count as 88200
  // Hz, and converting to 44100 halves them, so the sound ends in half the time.
  int from = static_cast<int>(std::lround(frequency_ * double(pitch)));
  if (from <= 0 || SDL_BuildAudioCVT(&cvt, format_, channels_, from, format_, channels_, frequency_) < 0) {
    rt::LogWarn("audio: cannot play " + clip.file + " at pitch " + std::to_string(pitch) + "; playing at 1");
    return base;
  }
  cvt.len = static_cast<int>(base->alen);
  // Conversion happens in place and may need more room than the input at some stage; len_mult
  // gives the factor.
  cvt.buf = static_cast<Uint8*>(SDL_malloc(size_t(cvt.len) * cvt.len_mult));
  if (!cvt.buf) return base;
  std::memcpy(cvt.buf, base->abuf, base->alen);
  // Nothing is needed when a pitch very close to 1 rounds back to the device rate; the plain copy
  // is then used with its original length.
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
    SDL_free(cvt.buf);
    return base;
  }
  // Shaped like Mix_LoadWAV's own chunks, so Mix_FreeChunk frees the samples too.
  auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
  chunk->allocated = 1;
  chunk->abuf = cvt.buf;
  chunk->alen = static_cast<Uint32>(cvt.needed ? cvt.len_cvt : cvt.len);
  // Full here, because loudness is set per channel in Play and SetVolume.
  chunk->volume = MIX_MAX_VOLUME;
  return pitched_[key] = chunk;
}

// Mix_Playing also counts a paused channel, so a paused voice keeps its place. When all 16 are
// busy the mixer grows to 32 and channel 16 is returned; -1 means it did not grow.
int MixerAudioBackend::FreeChannel() {
  for (size_t c = 0; c < owner_.size(); ++c)
    if (!Mix_Playing(static_cast<int>(c))) return static_cast<int>(c);
  int first = static_cast<int>(owner_.size());
  owner_.resize(Mix_AllocateChannels(first * 2), 0);
  return first < static_cast<int>(owner_.size()) ? first : -1;
}

AudioBackend::Voice MixerAudioBackend::Play(const AudioClip& clip, bool loop, float pitch, float volume) {
  // Tested before ChunkFor, whose at() would throw on an unknown id.
  if (clip.id < 0 || clip.id >= static_cast<int>(chunks_.size())) return 0;
  Mix_Chunk* chunk = ChunkFor(clip, SanePitch(pitch));
  if (!chunk) chunk = chunks_[clip.id];
  int channel = FreeChannel();
  if (channel < 0) {
    rt::LogError("audio: no free channel for " + clip.file);
    return 0;
  }
  // Set before the start, or the first samples would sound at the channel's previous volume.
  Mix_Volume(channel, MixVolume(ClampVolume(volume)));
  if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
    rt::LogError("audio: cannot play " + clip.file + ": " + Mix_GetError());
    return 0;
  }
  // A finished voice that had this channel is over for good.
  if (Voice old = owner_[channel]) voices_.erase(old);
  // Numbers only go up, so an old handle cannot reach a newer sound, and 0 stays free for "none".
  Voice voice = next_++;
  owner_[channel] = voice;
  voices_[voice] = channel;
  return voice;
}

int MixerAudioBackend::ChannelOf(Voice voice) const {
  auto it = voices_.find(voice);
  return it != voices_.end() && owner_[it->second] == voice ? it->second : -1;
}

void MixerAudioBackend::Stop(Voice voice) {
  int channel = ChannelOf(voice);
  if (channel < 0) return;
  Mix_HaltChannel(channel);
  owner_[channel] = 0;
  voices_.erase(voice);
}

void MixerAudioBackend::Pause(Voice voice) {
  if (int channel = ChannelOf(voice); channel >= 0) Mix_Pause(channel);
}

void MixerAudioBackend::Resume(Voice voice) {
  if (int channel = ChannelOf(voice); channel >= 0) Mix_Resume(channel);
}

void MixerAudioBackend::SetVolume(Voice voice, float volume) {
  if (int channel = ChannelOf(voice); channel >= 0) Mix_Volume(channel, MixVolume(ClampVolume(volume)));
}

bool MixerAudioBackend::IsPlaying(Voice voice) const {
  int channel = ChannelOf(voice);
  // A paused channel still counts as playing in SDL_mixer, hence the second test.
  return channel >= 0 && Mix_Playing(channel) && !Mix_Paused(channel);
}
