// The in-app review on the desktop: an in-game prompt, and the store page only for a tap on Rate.
#include <gtest/gtest.h>

#include <string>

#include "helpers/DesktopDevice.h"
#include "helpers/FreshWorld.h"
#include "platform/DesktopReviewPrompt.h"
#include "runtime/Engine.h"
#include "runtime/InputScript.h"
#include "runtime/Node.h"
#include "services/RateManager.h"

namespace {

using platform::DesktopReviewPrompt;

class ReviewPromptTest : public ::testing::Test {
 protected:
  // The world has to be open first, because the device is installed into its directory.
  void SetUp() override {
    ASSERT_TRUE(world.Open());
    device.Install(world.dir);
    LoadCanvasScene("GameScene");
  }
  void TearDown() override {
    world.Close();
    device.Remove();
  }

  // A failed assertion here leaves only this helper, not the test that called it.
  static void Request() { ASSERT_TRUE(RateManager::Instance()->LaunchAppReview()); }
  static void Advance(double seconds) { rt::Engine::Get().Advance(seconds); }
  // Links the opener was started with, from the log (the opener itself runs apart).
  size_t Opened() const {
    // The whole log is searched each time, so the count is a running total for the test, not the
    // links since the last call.
    const std::string log = world.Log();
    size_t n = 0;
    for (size_t at = log.find("system: opening"); at != std::string::npos; at = log.find("system: opening", at + 1))
      ++n;
    return n;
  }
  static int Prompts() {
    int n = 0;
    // Nodes already marked destroyed are skipped, so a prompt that is on its way out does not
    // count.
    rt::Engine::Get().VisitAll(
        [&n](rt::Node& node) { n += node.name == DesktopReviewPrompt::kViewName && !node.destroyed(); });
    return n;
  }

  FreshWorld world;
  DesktopDevice device;
};

TEST_F(ReviewPromptTest, TheRequestShowsAPromptAndOnlyRateOpensTheStorePage) {
  Request();
  Advance(0.1);
  EXPECT_TRUE(DesktopReviewPrompt::IsShowing());
  // The repeated request must still report success, though it adds no second prompt node.
  Request();  // one prompt at a time
  EXPECT_EQ(Prompts(), 1);
  ASSERT_TRUE(rt::InputScript::Click("btnReviewLater"));
  Advance(0.1);
  EXPECT_FALSE(DesktopReviewPrompt::IsShowing());
  EXPECT_EQ(Prompts(), 0);
  EXPECT_EQ(Opened(), 0u);

  Request();
  ASSERT_TRUE(rt::InputScript::Click("btnReviewRate"));
  // Checked without advancing the clock: tapping Rate has to close the prompt within the click
  // itself.
  EXPECT_FALSE(DesktopReviewPrompt::IsShowing());
  EXPECT_EQ(device.OpenedUrl(), "https://play.google.com/store/apps/details?id=com.orvane.corvale");
  EXPECT_EQ(Opened(), 1u);
}

TEST_F(ReviewPromptTest, ThePromptOutlivesSceneLoadsAndHeadlessGoesAwayUnanswered) {
  Request();
  LoadCanvasScene("StartScene");
  // Half a second before the limit the prompt must still stand, scene load included; the next full
  // second takes the clock half a second past it.
  Advance(DesktopReviewPrompt::kHeadlessSeconds - 0.5);
  EXPECT_TRUE(DesktopReviewPrompt::IsShowing());
  Advance(1);
  EXPECT_FALSE(DesktopReviewPrompt::IsShowing());
  EXPECT_EQ(Prompts(), 0);
  // Running out of time counts as no answer, so the store page stays unopened.
  EXPECT_EQ(Opened(), 0u);
}

}  // namespace
