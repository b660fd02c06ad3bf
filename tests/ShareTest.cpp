/*
 * Follows social and share requests from the game to the native side and back again. A request
 * goes out through the bridge; its answer comes in as a message for a receiver, waits for the
 * frame loop and is then handed to a stored callback. Some tests let the desktop bridge answer
 * from a test account kept in storage, while others put in a recorder, and where an answer is
 * needed they send it themselves. The bridge is bound by the engine, so a new backend has to be
 * set before a new engine is created.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "helpers/DesktopDevice.h"
#include "helpers/FreshWorld.h"
#include "helpers/RecordingBridge.h"
#include "platform/DesktopBridge.h"
#include "platform/NativeBridge.h"
#include "runtime/Engine.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Storage.h"
#include "runtime/SystemInfo.h"
#include "runtime/UIBuild.h"
#include "services/AdsManager.h"
#include "services/AnalyseManager.h"
#include "services/Constant.h"
#include "services/CrossPromoManager.h"
#include "services/DialogManager.h"
#include "services/FacebookManager.h"
#include "services/NativeCallBack.h"
#include "services/NoticeComponent.h"
#include "services/ShareManager.h"

namespace fs = std::filesystem;
using platform::BridgeArgs;
using platform::DesktopBridge;
using platform::NativeBridge;

namespace {

class ShareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.OpenStorage());
    device.Install(dir);
    rt::Engine::Create(rt::EngineOptions{});
    rt::Localization::Load("en");
    LoadCanvasScene("Home");
    NativeCallBack::Create();
  }
  void TearDown() override {
    // The callbacks are static and outlive the test, while the tests store lambdas that refer to
    // their local variables. Left in place, a later answer would write to variables that are gone.
    NativeCallBack::onLogin = nullptr;
    NativeCallBack::onShare = nullptr;
    world.Close();
    device.Remove();
  }
  FacebookManager& fb() { return *FacebookManager::Instance(); }
  void Frame() { rt::Engine::Get().Step(16667); }

  FreshWorld world{"data"};
  // An alias for the world's own directory, so the device is installed, and the log is read, in
  // that same place.
  TempDir& dir = world.dir;
  DesktopDevice device;
};

TEST_F(ShareTest, LoginAndShareAnswersComeBackThroughTheNativeSide) {
  struct Case {
    const char* what;
    const char* account;  // the desktop's test account setting
    bool success;
  };
  // An empty account setting means no social network: login and share then both fail with the same
  // message, but they do get an answer.
  const std::vector<Case> cases = {
      {"no social network", "", false},
      {"test account", R"({"userId":"fb-4711","token":"EAAB-secret-token","email":"ewe@example.com","name":"Ewe"})",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::Storage::SetString(DesktopBridge::kTestAccountKey, c.account);
    // Lists rather than flags, so that an answer delivered twice is noticed as well as one that is
    // missing.
    std::vector<FBLoginResponse> logins;
    std::vector<FBShareResponse> shares;
    // The lambdas stay stored after this pass although they refer to its variables. The next pass
    // replaces both before it runs a frame, and TearDown clears the last ones.
    fb().FBLogin([&](const FBLoginResponse& r) { logins.push_back(r); });
    fb().Share("https://corvale.example/share", "/tmp/Screenshot.png", "#brindlecrest",
               [&](const FBShareResponse& r) { shares.push_back(r); });
    EXPECT_TRUE(logins.empty());  // answers arrive from the frame loop, never inside the call
    Frame();
    ASSERT_EQ(logins.size(), 1u);
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(logins[0].success, c.success);
    EXPECT_EQ(shares[0].success, c.success);
    if (c.success) {
      EXPECT_EQ(logins[0].id, "fb-4711");
      EXPECT_EQ(logins[0].token, "EAAB-secret-token");
      EXPECT_EQ(logins[0].email, "ewe@example.com");
      EXPECT_EQ(logins[0].name, "Ewe");
    } else {
      EXPECT_EQ(logins[0].errorMsg, DesktopBridge::kNoSocialNetwork);
      EXPECT_EQ(shares[0].message, DesktopBridge::kNoSocialNetwork);
    }
  }
  // The token has travelled through the native answer to the callback, yet it must not show up in
  // the log.
  EXPECT_EQ(ReadFile(dir / "corvale.log").find("EAAB-secret-token"), std::string::npos);
}

TEST_F(ShareTest, AnswersGoToTheLastCallbackStored) {
  int first = 0, second = 0;
  fb().FBLogin([&](const FBLoginResponse&) { ++first; });
  fb().FBLogin([&](const FBLoginResponse&) { ++second; });
  // Two logins give two answers, but there is one place for a callback and not a queue. The second
  // lambda therefore gets both, and the first gets none.
  Frame();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 2);
  // The callback stays stored: a late answer finds it too; an unreadable one is dropped.
  NativeBridge::SendMessageToReceiver(NativeBridge::kReceiver, "onFacebookLoginResponse", R"({"success":true})");
  // Both messages are waiting when the frame runs. The readable one raises second from 2 to 3; the
  // other must neither count nor disturb the loop.
  NativeBridge::SendMessageToReceiver(NativeBridge::kReceiver, "onFacebookLoginResponse", "not json");
  Frame();
  EXPECT_EQ(second, 3);
}

TEST_F(ShareTest, LoginKeepsInterstitialsAwayForTenSeconds) {
  AdsManager* ads = AdsManager::Instance();
  EXPECT_FALSE(ads->IsInterstitialDisabled());
  // A login without a callback is allowed, and it still starts the pause for interstitials.
  fb().FBLogin(nullptr);
  rt::Engine::Get().Advance(9.9);
  EXPECT_TRUE(ads->IsInterstitialDisabled());
  // 9.9 and 0.1 make exactly ten seconds, and at that point the pause is already over.
  rt::Engine::Get().Advance(0.1);
  EXPECT_FALSE(ads->IsInterstitialDisabled());
}

TEST_F(ShareTest, MailStorePageAndShareSheetCallTheirNativeMethods) {
  auto recorder = std::make_shared<RecordingBridge>();
  NativeBridge::SetBackend(NativeBridge::kHubKitClass, recorder);
  rt::Engine::Create(rt::EngineOptions{});  // a fresh process binds the class again
  ShareManager* share = ShareManager::Instance();
  share->SendEmail("help@corvale.example", "Corvale Feedback", "line 1\nline 2");
  share->OpenMarket("com.orvane.corvale");
  share->SystemShare("/tmp/Screenshot.png", "#brindlecrest");
  // The whole list is compared, so an extra native call or a changed order fails too. The line
  // break in the mail text has to arrive as it was given.
  EXPECT_EQ(recorder->calls, (std::vector<RecordingBridge::Call>{
                                 {"sendEmail", {"help@corvale.example", "Corvale Feedback", "line 1\nline 2"}},
                                 {"openApplicationMarket", {"com.orvane.corvale"}},
                                 {"systemShare", {"/tmp/Screenshot.png", "#brindlecrest"}},
                             }));
}

TEST_F(ShareTest, ShareButtonSharesAPageAndTellsHowItWent) {
  struct Case {
    const char* what;
    std::vector<std::string> crossUrls;
    std::string expectedUrl;
    const char* answer;
    const char* tracked;
    AnalyseManager::Params params;
    const char* notice;
  };
  // With no promoted address the button shares the game's own page; a promoted one takes its
  // place. Just the failure carries a reason into the tracked event, while the player sees the
  // same short notice whatever the reason was.
  const std::vector<Case> cases = {
      {"own page, shared",
       {},
       Constant::ShareUrl,
       R"({"success":true,"message":""})",
       "ShareSuccess",
       {},
       "Share Success"},
      {"promoted page, failed",
       {"https://promo.example/corvale"},
       "https://promo.example/corvale",
       R"({"success":false,"message":"cancelled by the player"})",
       "ShareFailed",
       {{"reason", "cancelled by the player"}},
       "Share Failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto recorder = std::make_shared<RecordingBridge>();
    // The recorder must be in place before the engine is created. It sends no answer of its own,
    // so the state between request and answer can be checked below.
    NativeBridge::SetBackend(NativeBridge::kHubKitClass, recorder);
    rt::Engine& e = rt::Engine::Create(rt::EngineOptions{});
    LoadCanvasScene("Home");
    NativeCallBack::Create();
    CrossPromoManager::Instance()->localCfg.urls = c.crossUrls;
    rt::Node* button = e.CreateNode("ShareClicked");
    button->AddComponent<ShareComponent>()->ShareClicked();

    std::vector<RecordingBridge::Call> shares;
    // Picks out the share calls, since start-up may have made other native calls on the same
    // recorder.
    for (const auto& call : recorder->calls)
      if (call.method == "facebookShare") shares.push_back(call);
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0].args,
              (BridgeArgs{c.expectedUrl, (rt::Paths::CacheDir() / "Screenshot.png").string(), "#brindlecrest"}));
    // A reference and not a copy, so that back() also shows the event added after the answer.
    auto& tracked = AnalyseManager::Instance()->tracked;
    ASSERT_FALSE(tracked.empty());
    EXPECT_EQ(tracked.back().name, "ShareStart");
    // Nothing may be announced yet: the notice depends on an answer that has not come.
    EXPECT_FALSE(DialogManager::Instance()->HasDialog());

    NativeBridge::SendMessageToReceiver(NativeBridge::kReceiver, "onFacebookShareResponse", c.answer);
    Frame();
    EXPECT_EQ(tracked.back().name, c.tracked);
    EXPECT_EQ(tracked.back().params, c.params);
    auto* notice = rt::Engine::Get().FindObjectOfType<NoticeComponent>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->lbInfo->text, c.notice);
  }
}

}  // namespace
