// The counting label on the game clock: what it shows along the way, when it ends, what it ends on.
#include "services/NumberAnimation.h"

#include <gtest/gtest.h>

#include "helpers/Files.h"
#include "helpers/TempDir.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/UIBuild.h"
#include "runtime/UIGraphic.h"

namespace {

class NumberAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log goes to a file in the temporary directory because the tests read the elapsed time
    // back from it.
    rt::SetLogToStderr(false);
    rt::SetLogFile((dir / "corvale.log").string());
    Fresh();
  }
  // A new engine with a new label on it.
  void Fresh() {
    rt::Engine::Create(rt::EngineOptions{});
    label = rt::ui::Text(rt::ui::MakeCanvas("Canvas"), "lblDiamond", "7", 36, rt::Color(1, 1, 1, 1), rt::ui::kCenter,
                         {0, 0}, {300, 60});
    anim = label->node()->AddComponent<NumberAnimation>();
    anim->Init("x", "!");
  }
  void TearDown() override {
    rt::Engine::Shutdown();
    rt::SetLogFile("/dev/null");
  }
  std::string LogText() const { return ReadFile(dir / "corvale.log"); }

  TempDir dir;
  rt::UIText* label = nullptr;
  NumberAnimation* anim = nullptr;
};

TEST_F(NumberAnimationTest, EndsOnTheFirstFrameAtOrPastItsTimeShowingExactlyTheEnd) {
  struct Case {
    int64_t frame;
    int64_t endsAt;
    const char* logged;
  };
  // The end is the first multiple of the frame at or past 300000 microseconds: 17 frames of 16667
  // make 283339, 18 make 300006; 9 frames of 33333 make 299997, 10 make 333330. In the third row
  // 0.3f is slightly above 0.3 as a double, yet frame 3 must still end it.
  const Case cases[] = {
      {16667, 300006, "elapsedTime:0.300006"},
      {33333, 333330, "elapsedTime:0.33333"},
      {100000, 300000, "elapsedTime:0.3"},
      {250000, 500000, "elapsedTime:0.5"},  // the last frame overshoots by 0.2 s
  };
  for (const Case& c : cases) {
    Fresh();
    SCOPED_TRACE(c.frame);
    rt::Engine& e = rt::Engine::Get();
    anim->SetTime(0.3f);
    int64_t endedAt = -1;
    int ends = 0;
    anim->PlayNumAnim(10, 13, [&] {
      ++ends;
      endedAt = e.NowMicros();
    });
    // The one-second limit keeps a count that never ends from hanging the test.
    while (ends == 0 && e.NowMicros() < 1000000) {
      e.Step(c.frame);
      if (ends == 0) {
        EXPECT_NE(label->text, "x13!") << "at " << e.NowMicros();
      }
    }
    EXPECT_EQ(endedAt, c.endsAt);
    EXPECT_EQ(label->text, "x13!");
    EXPECT_FALSE(anim->animing);
    // The log file is shared by all cases, and the newline keeps "elapsedTime:0.3" from matching
    // inside "0.300006" or "0.33333".
    EXPECT_NE(LogText().find(std::string(c.logged) + "\n"), std::string::npos);
    // Another second of frames shows that the callback does not fire again and the label stays
    // put.
    e.Advance(1.0, c.frame);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(label->text, "x13!");
  }
}

TEST_F(NumberAnimationTest, ShowsTheWholeNumberReachedSoFarCountingUpOrDown) {
  rt::Engine& e = rt::Engine::Get();
  anim->SetTime(0.3f);
  // Up: 10 + 10 per second; down: 13 - 10 per second, rounded towards minus infinity.
  struct Case {
    int from, to;
    double after;
    const char* shows;
  };
  // The difference of 3 over 0.3 s gives the rate of 10 per second. Counting down, 0.05 s reaches
  // 12.5 and shows 12; counting up, 0.25 s also reaches 12.5 and shows 12.
  const Case cases[] = {{10, 13, 0.05, "x10!"}, {10, 13, 0.1, "x11!"},  {10, 13, 0.25, "x12!"},
                        {13, 10, 0.05, "x12!"}, {13, 10, 0.15, "x11!"}, {13, 10, 0.3, "x10!"}};
  for (const Case& c : cases) {
    anim->PlayNumAnim(c.from, c.to);
    e.Advance(c.after, 50000);
    EXPECT_EQ(label->text, c.shows) << c.from << " to " << c.to << " after " << c.after;
  }
}

TEST_F(NumberAnimationTest, ANewCountRestartsFromItsOwnStart) {
  rt::Engine& e = rt::Engine::Get();
  int firstEnds = 0, secondEnds = 0;
  anim->PlayNumAnim(0, 100, [&] { ++firstEnds; });  // default 0.8 s
  e.Advance(0.4, 100000);
  EXPECT_EQ(label->text, "x50!");
  anim->PlayNumAnim(200, 300, [&] { ++secondEnds; });
  // This brings the clock to 0.8 s, when the first count would have ended. The second is only
  // halfway, at 250, and the replaced callback must stay silent.
  e.Advance(0.4, 100000);
  EXPECT_EQ(label->text, "x250!");
  EXPECT_TRUE(anim->animing);
  e.Advance(0.4, 100000);
  EXPECT_EQ(label->text, "x300!");
  EXPECT_EQ(firstEnds, 0);
  EXPECT_EQ(secondEnds, 1);
}

}  // namespace
