// A fresh player on a fresh data folder, a scene with a canvas, the shipped tables and the store
// registered with the ads manager; the desktop ad network serves the rewarded videos.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "config/ConfigMan.h"
#include "helpers/PlayerWorld.h"
#include "platform/DesktopAdNetwork.h"
#include "player/PlayerMan.h"
#include "player/StoreMan.h"
#include "runtime/Engine.h"
#include "runtime/InputScript.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Storage.h"
#include "runtime/UIBuild.h"
#include "services/AdsManager.h"
#include "services/AnalyseManager.h"
#include "services/AudioPlayer.h"
#include "services/DialogManager.h"
#include "services/MediationManager.h"

namespace storekit {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.Open());
    StoreMan::Instance()->Init();
    AudioPlayer::Instance()->ClearPlayed();
  }
  void TearDown() override { world.Close(); }

  // A new run on an empty data folder.
  void Restart() {
    TearDown();
    std::error_code ec;
    for (const char* f : {"prefs.sqlite", "prefs.sqlite-wal", "prefs.sqlite-shm"}) std::filesystem::remove(dir / f, ec);
    SetUp();
  }

  static void Advance(double seconds) { rt::Engine::Get().Advance(seconds); }
  static void Frame() { rt::Engine::Get().Step(16667); }
  static int64_t Now() { return rt::Engine::Get().NowMicros(); }
  static void Click(const std::string& button) {
    ASSERT_TRUE(rt::InputScript::Click(button)) << button;
    Frame();
  }
  // Starts the ad SDK and waits until a rewarded video has loaded.
  static void StartAds() {
    AdsManager::Instance()->Init(30);
    Advance(2);
    ASSERT_TRUE(AdsManager::Instance()->IsRewardVideoReady());
  }
  static platform::DesktopAdNetwork& Network() {
    return dynamic_cast<platform::DesktopAdNetwork&>(MediationManager::Instance()->sdk());
  }
  template <typename T>
  static T* Top() {
    rt::Node* top = DialogManager::Instance()->TopDialog();
    return top ? top->GetComponent<T>() : nullptr;
  }
  static int Diamonds() { return PlayerMan::Instance()->GetDiamonds(); }
  static int Played(const std::string& key) { return AudioPlayer::Instance()->CountPlayed(key); }
  static std::vector<AnalyseManager::TrackedEvent> Tracked(const std::string& name) {
    std::vector<AnalyseManager::TrackedEvent> out;
    for (auto& e : AnalyseManager::Instance()->tracked)
      if (e.name == name) out.push_back(e);
    return out;
  }

  PlayerWorld world;
  TempDir& dir = world.dir;
};

}  // namespace storekit
