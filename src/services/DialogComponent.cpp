/*
 * Hands opening and closing of a view to DialogManager and creates views from registered
 * templates, with GamePath applied to the path.
 */
#include "services/DialogComponent.h"

#include "config/GamePrefix.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Resources.h"
#include "services/AudioPlayer.h"

void DialogComponent::Popup() { DialogManager::Instance()->Popup(node(), DialogOptions{}); }

void DialogComponent::Close() { DialogManager::Instance()->Close(node()); }

rt::Node* DialogComponent::InstantiateView(const std::string& viewPath) {
  return rt::Resources::Instantiate(GamePath(viewPath), nullptr);
}

void DialogComponent::DiscardView(rt::Node* view, const std::string& viewPath) {
  rt::LogError("the view " + viewPath + " lacks its dialog component");
  // The view is already in the scene and CreateView returns null, so the caller could not remove
  // it.
  rt::Engine::Get().Destroy(view);
}

void DialogComponent::PlayButtonSound() { AudioPlayer::Instance()->PlaySound("button"); }
