/*
 * Answers a home click with the button effect, then loads kTargetScene.
 */
#include "shell/HomeButton.h"

#include "runtime/Engine.h"
#include "shell/AudioPlayer.h"

void HomeButton::OnHomeClicked() {
  AudioPlayer::Instance()->PlayEffectByKey("button");
  rt::Engine::Get().LoadScene(kTargetScene);
}
