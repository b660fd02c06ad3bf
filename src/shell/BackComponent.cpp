/*
 * Answers a back click with the button effect, then loads kTargetScene.
 */
#include "shell/BackComponent.h"

#include "runtime/Engine.h"
#include "shell/AudioPlayer.h"

void BackComponent::OnBackClicked() {
  AudioPlayer::Instance()->PlayEffectByKey("button");
  rt::Engine::Get().LoadScene(kTargetScene);
}
