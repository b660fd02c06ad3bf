/*
 * Plays the click sound, then loads the scene named by kTargetScene.
 */
#include "services/HomeButton.h"

#include "runtime/Engine.h"
#include "services/AudioPlayer.h"

void HomeButton::OnHomeClicked() {
  AudioPlayer::Instance()->PlayEffectByKey("button");
  rt::Engine::Get().LoadScene(kTargetScene);
}
