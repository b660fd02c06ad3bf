#pragma once
#include <gtest/gtest.h>

#include "FreshWorld.h"
#include "app/GameApp.h"
#include "app/LoadingScene.h"
#include "runtime/Engine.h"
#include "runtime/Http.h"
#include "services/NetworkCheckComponent.h"

// The whole app registered on a FreshWorld, online, before its start-up has run.
struct AppWorld : FreshWorld {
  bool Open() {
    if (!FreshWorld::Open()) return false;
    // Replies come in the frame loop, as the game binary has them.
    rt::Engine::Get().frameHooks.push_back([] { rt::Http::Poll(); });
    NetworkCheckComponent::isReachable = [] { return true; };
    GameApp::Register();
    return true;
  }
  void Close() {
    FreshWorld::Close();
    NetworkCheckComponent::isReachable = nullptr;
  }
  // The start-up, through the loading scene's presentation, to the home screen.
  static void Boot() {
    rt::Engine& e = rt::Engine::Get();
    e.LoadScene(LoadingScene::kSceneName);
    e.Advance(LoadingScene::kPresentationSeconds + 0.5);
    ASSERT_EQ(e.activeScene(), "StartScene");
  }
};
