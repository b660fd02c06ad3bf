/*
 * Plays the button sound, then loads the scene named by kTargetScene.
 */
#include "services/BackComponent.h"

#include "runtime/Engine.h"
#include "services/AudioPlayer.h"

void BackComponent::OnBackClicked() {
  AudioPlayer::Instance()->PlayEffectByKey("button");
  rt::Engine::Get().LoadScene(kTargetScene);
}
