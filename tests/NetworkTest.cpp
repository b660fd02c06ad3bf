/*
 * Checks when the offline notice appears on the home screen and when it goes away. The tests flip
 * `online`, which the replaced reachability check reads, and HomeStarts passes GameMan's
 * once-per-run flag to PopIfOffline. NewRun stands for a new process on the same storage, so it
 * must also bring that flag back to false.
 */
#include <gtest/gtest.h>

#include "flow/GameMan.h"
#include "helpers/FreshWorld.h"
#include "runtime/Engine.h"
#include "runtime/InputScript.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Storage.h"
#include "runtime/UIBuild.h"
#include "services/DialogManager.h"
#include "services/NetworkCheckComponent.h"

namespace {

class NetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.OpenStorage());
    NetworkCheckComponent::isReachable = [this] { return online; };
    NewRun();
  }
  void TearDown() override {
    // isReachable is static and its lambda captures this fixture, so it has to be cleared before
    // the fixture is gone.
    world.Close();
    NetworkCheckComponent::isReachable = nullptr;
  }
  void NewRun() {
    world.NewEngine();
    rt::Localization::Load("en");
    LoadCanvasScene("StartScene");
  }
  // The home screen starting.
  NetworkCheckComponent* HomeStarts() {
    rt::Engine::Get().LoadScene("StartScene");
    return NetworkCheckComponent::PopIfOffline(GameMan::Instance()->showedNetwork);
  }
  DialogManager& dm() { return *DialogManager::Instance(); }

  FreshWorld world{"data"};
  bool online = false;
};

TEST_F(NetworkTest, NoticeShowsOncePerRunWhileOffline) {
  online = true;
  EXPECT_EQ(HomeStarts(), nullptr);
  EXPECT_FALSE(GameMan::Instance()->showedNetwork);  // an online start uses up nothing

  online = false;
  NetworkCheckComponent* notice = HomeStarts();
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(GameMan::Instance()->showedNetwork);
  EXPECT_TRUE(dm().IsTopestDialog(notice->node()));
  rt::Engine::Get().Advance(0.3);
  ASSERT_TRUE(rt::InputScript::Click("OnOkClicked"));  // the player goes on offline
  EXPECT_FALSE(dm().HasDialog());
  EXPECT_EQ(HomeStarts(), nullptr);
  EXPECT_FALSE(dm().HasDialog());

  NewRun();
  EXPECT_NE(HomeStarts(), nullptr);
}

TEST_F(NetworkTest, NoticeClosesItselfOnceTheDeviceIsOnline) {
  NetworkCheckComponent* notice = HomeStarts();
  ASSERT_NE(notice, nullptr);
  // The notice is destroyed while the test watches it, so the test holds a NodeRef, which turns
  // false, and not the raw pointer.
  rt::NodeRef view = notice->node()->Ref();
  rt::Engine::Get().Advance(5);
  EXPECT_TRUE(view);
  online = true;
  // A single frame after the connection returns must be enough to close it.
  rt::Engine::Get().Step(16667);
  EXPECT_FALSE(view);
  EXPECT_FALSE(dm().HasDialog());
}

}  // namespace
