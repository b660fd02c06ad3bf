/*
 * Chooses the backend for the engine's mode and holds the input checks that backends share. A
 * window without a sound device still gets a working backend, so callers need no null check.
 */
#include "services/AudioBackend.h"

#include <algorithm>
#include <cmath>

#include "runtime/Log.h"
#include "services/AudioBackendMixer.h"
#include "services/AudioBackendSilent.h"

std::shared_ptr<AudioBackend> AudioBackend::Create(rt::Backend engineBackend) {
  if (engineBackend == rt::Backend::Window) {
    if (auto mixer = MixerAudioBackend::Open()) return mixer;
    rt::LogWarn("audio: no sound device; playing silently");
  }
  return std::make_shared<SilentAudioBackend>();
}

float AudioBackend::ClampVolume(float volume) {
  if (!(volume > 0)) return 0;  // NaN too
  return std::min(volume, 1.0f);
}

float AudioBackend::SanePitch(float pitch) {
  // Infinity passes the first test, so isfinite is needed too; NaN already fails the first.
  if (pitch > 0 && std::isfinite(pitch)) return pitch;
  rt::LogWarn("audio: pitch " + std::to_string(pitch) + " is not above 0; playing at 1");
  return 1;
}
