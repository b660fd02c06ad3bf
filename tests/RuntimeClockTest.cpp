#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/Engine.h"
#include "runtime/Tween.h"

namespace {

// Schedules a mix of timers, a sequence and tweens, then runs them with a given frame size and
// returns the order in which things happened, with the game time of each.
std::vector<std::string> RunSchedule(int64_t frameMicros) {
  rt::Engine::Create(rt::EngineOptions{});
  std::vector<std::string> log;
  auto note = [&log](const std::string& what) {
    log.push_back(what + "@" + std::to_string(rt::Engine::Get().NowMicros()));
  };
  rt::Node* mover = rt::Engine::Get().CreateNode("mover");
  rt::Delay(0.3, [&] { note("a"); });
  rt::Delay(0.1, [&] {
    note("b");
    rt::Delay(0.2, [&] { note("b2"); });  // due with "a" and "c", scheduled after them
  });
  rt::Delay(0.3, [&] { note("c"); });
  rt::DoLocalMove(mover, {3, 0, 0}, 0.3)->OnComplete([&] { note("tween-end"); });
  rt::Delay(0.3, [&, mover] { note("x=" + std::to_string(static_cast<int>(mover->localPosition.x))); });
  rt::Sequence().Wait(0.15).Then([&] { note("s1"); }).Wait(0.15).Then([&] { note("s2"); }).Start();
  rt::Engine::Get().Advance(1.0, frameMicros);
  rt::Engine::Shutdown();
  return log;
}

TEST(RuntimeClock, SameInstantOrderDoesNotDependOnFrameSize) {
  auto reference = RunSchedule(16667);
  // A tween whose time is up stands at its end before the timers of that instant; timers due
  // together run in the order they were scheduled.
  std::vector<std::string> expected = {"b@100000", "s1@150000",  "tween-end@300000", "a@300000",
                                       "c@300000", "x=3@300000", "b2@300000",        "s2@300000"};
  EXPECT_EQ(reference, expected);
  for (int64_t frame : {1000LL, 33333LL, 100000LL, 250000LL, 1000000LL})
    EXPECT_EQ(RunSchedule(frame), reference) << frame;
}

TEST(RuntimeClock, TweensReachEndValuesAndSequencesLoopAndKill) {
  rt::Engine& e = rt::Engine::Create(rt::EngineOptions{});
  rt::Node* n = e.CreateNode("n");
  rt::DoScale(n, 2.0f, 0.5)->SetEase(rt::Ease::OutBack);
  e.Advance(0.25, 16667);
  EXPECT_GT(n->localScale.x, 1.0f);
  EXPECT_LT(n->localScale.x, 2.2f);
  e.Advance(0.3, 100000);
  EXPECT_FLOAT_EQ(n->localScale.x, 2.0f);

  // Two moves one after the other, looped twice, then a callback.
  rt::Node* m = e.CreateNode("m");
  int done = 0;
  auto seq = rt::MakeSequence(m);
  seq->Append(rt::DoLocalMove(m, {1, 0, 0}, 0.2)).Append(rt::DoLocalMove(m, {1, 1, 0}, 0.2));
  seq->AppendCallback([&] { ++done; });
  seq->SetLoops(2);
  e.Advance(0.4, 33333);
  EXPECT_FLOAT_EQ(m->localPosition.x, 1.0f);
  EXPECT_FLOAT_EQ(m->localPosition.y, 1.0f);
  EXPECT_EQ(done, 1);
  e.Advance(1.0, 33333);
  EXPECT_EQ(done, 2);
  EXPECT_FALSE(seq->IsActive());

  // A killed tween stops where it is; a killed-with-complete one jumps to its end.
  rt::Node* k = e.CreateNode("k");
  auto t = rt::DoLocalMove(k, {10, 0, 0}, 1.0);
  t->SetEase(rt::Ease::Linear);
  e.Advance(0.5, 50000);
  t->Kill();
  float at = k->localPosition.x;
  e.Advance(1.0, 50000);
  EXPECT_FLOAT_EQ(k->localPosition.x, at);
  auto t2 = rt::DoLocalMove(k, {-4, 0, 0}, 1.0);
  t2->Kill(true);
  EXPECT_FLOAT_EQ(k->localPosition.x, -4.0f);
  // The same for all of a node's tweens at once.
  bool moved = false;
  auto t3 = rt::DoLocalMove(k, {7, 0, 0}, 1.0);
  t3->OnComplete([&] { moved = true; });
  rt::KillTweens(k, true);
  EXPECT_FLOAT_EQ(k->localPosition.x, 7.0f);
  EXPECT_TRUE(moved);
  EXPECT_FALSE(t3->IsActive());

  // A tween on a destroyed node just goes away.
  rt::Node* gone = e.CreateNode("gone");
  bool completed = false;
  rt::DoLocalMove(gone, {1, 1, 0}, 0.2)->OnComplete([&] { completed = true; });
  e.Destroy(gone);
  e.Advance(0.5, 16667);
  EXPECT_FALSE(completed);
  rt::Engine::Shutdown();
}

TEST(RuntimeClock, TimersOfDestroyedOwnersDoNotRun) {
  rt::Engine& e = rt::Engine::Create(rt::EngineOptions{});
  rt::Node* owner = e.CreateNode("owner");
  int fired = 0;
  rt::Delay(
      0.1, [&] { ++fired; }, owner);
  rt::Delay(0.1, [&] { ++fired; });
  rt::TimerId cancelled = rt::Delay(0.1, [&] { fired += 100; });
  rt::CancelTimer(cancelled);
  e.Destroy(owner);
  e.Advance(0.2);
  EXPECT_EQ(fired, 1);
  rt::Engine::Shutdown();
}

// Timers are kept in slots used again; an id stays its own timer's only.
TEST(RuntimeClock, AnIdNamesOnlyItsOwnTimer) {
  rt::Engine& e = rt::Engine::Create(rt::EngineOptions{});
  rt::Scheduler& s = e.scheduler();
  int fired = 0;
  rt::TimerId ran = rt::Delay(0.1, [&] { ++fired; });
  rt::TimerId cancelled = rt::Delay(0.1, [&] { fired += 100; });
  rt::CancelTimer(cancelled);
  e.Advance(0.2);
  EXPECT_EQ(fired, 1);
  // Their slots now hold new timers, which the old ids can neither see nor cancel.
  rt::TimerId a = rt::Delay(0.1, [&] { fired += 10; });
  rt::TimerId b = rt::Delay(0.1, [&] { fired += 10; });
  EXPECT_FALSE(s.IsPending(ran) || s.IsPending(cancelled));
  rt::CancelTimer(ran);
  rt::CancelTimer(cancelled);
  EXPECT_TRUE(s.IsPending(a) && s.IsPending(b));
  EXPECT_EQ(s.PendingCount(), 2u);
  s.Clear();
  rt::TimerId c = rt::Delay(0.1, [&] { fired += 1000; });
  EXPECT_FALSE(s.IsPending(a) || s.IsPending(b));
  EXPECT_TRUE(s.IsPending(c));
  EXPECT_FALSE(s.IsPending(0));
  e.Advance(0.2);
  EXPECT_EQ(fired, 1001);
  rt::Engine::Shutdown();
}

}  // namespace
