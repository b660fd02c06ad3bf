/*
 * Checks the event dispatcher through registration, removal and dispatch by event name. A fixture
 * creates an engine for each test, and listeners leave their traces in a Journal, which records
 * call order, or in a Screen, which counts calls and keeps a payload. The tests rest on one rule:
 * a dispatch walks the live list of a name from the newest entry to the oldest, inside the caller.
 * The order of calls, the effect of changes made by callbacks and the nesting of dispatches all
 * follow from it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "services/Constant.h"
#include "services/TTEventDispatcher.h"

namespace {

// Listeners that record their calls into one shared journal.
struct Journal {
  std::vector<std::string> calls;
  // The journal is the target and the id plays the method's part, so a second Make("B") on the
  // same journal equals the first and can be used to find or remove it. The callback holds a
  // pointer to the journal, which must therefore outlive its listeners. The id is written before
  // extra runs, so whatever extra triggers is recorded after it.
  TTListenerSelector Make(const std::string& id, std::function<void()> extra = nullptr) {
    return TTListenerSelector(this, id, [this, id, extra](const std::any&) {
      calls.push_back(id);
      if (extra) extra();
    });
  }
};

struct Screen {
  // The -1 means no payload has arrived. OnDiamonds throws std::bad_any_cast when the event
  // carries anything but a DiamondsUpdate.
  int diamonds = -1, items = 0;
  void OnDiamonds(const std::any& data) { diamonds = std::any_cast<DiamondsUpdate>(data).diamonds; }
  void OnItem() { ++items; }
};

class EventDispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override { rt::Engine::Create(rt::EngineOptions{}); }
  // The engine goes down while the fixture still exists, so the journal j outlives the listeners
  // that point at it.
  void TearDown() override { rt::Engine::Shutdown(); }
  TTEventDispatcher& bus() { return *TTEventDispatcher::Instance(); }
  Journal j;
};

TEST_F(EventDispatcherTest, NewestRegistrationIsCalledFirstAndCountIsReturned) {
  // An empty event name is refused with false; the next three calls use real names and succeed.
  EXPECT_FALSE(bus().AddEventListener("", j.Make("A")));
  EXPECT_TRUE(bus().AddEventListener("Ping", j.Make("A")));
  EXPECT_TRUE(bus().AddEventListener("Ping", j.Make("B")));
  EXPECT_TRUE(bus().AddEventListener("Other", j.Make("X")));

  EXPECT_EQ(bus().DispatchEvent("Ping"), 2);
  EXPECT_EQ(j.calls, (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(bus().DispatchEvent("Nobody"), 0);
  EXPECT_EQ(bus().DispatchEvent(TTEvent{"Other", {}}), 1);
  EXPECT_EQ(j.calls.back(), "X");
}

// Changes made by a callback during a dispatch, against the newest-first walk over the live list.
TEST_F(EventDispatcherTest, ChangesDuringDispatchFollowTheLiveList) {
  // Each case is dispatched twice: the first run shows what a change does to the walk in progress,
  // the second shows the list it left behind.
  struct Case {
    const char* what;
    std::function<void(TTEventDispatcher&, Journal&)> setup;  // registers A, B, C (oldest first)
    std::vector<std::string> first, second;
    // The count is the list's length when the dispatch began, not the number of calls made: the
    // last case returns 3 although only C ran.
    int firstCount;
  };
  std::vector<Case> cases = {
      {"B removes itself: A still runs once",
       [](TTEventDispatcher& d, Journal& j) {
         d.AddEventListener("E", j.Make("A"));
         // With A, B, C at positions 0, 1, 2, removing B at position 1 moves only C, which has
         // already run. The walk goes on to position 0 and finds A.
         d.AddEventListener("E", j.Make("B", [&d, &j] { d.RemoveEventListener("E", j.Make("B")); }));
         d.AddEventListener("E", j.Make("C"));
       },
       {"C", "B", "A"},
       {"C", "A"},
       3},
      {"B removes the newer C, already called",
       [](TTEventDispatcher& d, Journal& j) {
         d.AddEventListener("E", j.Make("A"));
         d.AddEventListener("E", j.Make("B", [&d, &j] { d.RemoveEventListener("E", j.Make("C")); }));
         d.AddEventListener("E", j.Make("C"));
       },
       {"C", "B", "A"},
       {"B", "A"},
       3},
      {"B adds D: D waits for the next dispatch",
       [](TTEventDispatcher& d, Journal& j) {
         d.AddEventListener("E", j.Make("A"));
         d.AddEventListener("E", j.Make("B", [&d, &j] {
           // D lands at position 3, behind a walk that is already at 1. The check keeps B from
           // adding a second D in the next dispatch.
           if (!d.HasEventListener("E", j.Make("D"))) d.AddEventListener("E", j.Make("D"));
         }));
         d.AddEventListener("E", j.Make("C"));
       },
       {"C", "B", "A"},
       {"D", "C", "B", "A"},
       3},
      {"C removes the older A: positions shift, C is met again",
       [](TTEventDispatcher& d, Journal& j) {
         d.AddEventListener("E", j.Make("A"));
         d.AddEventListener("E", j.Make("B"));
         // C runs at position 2 and removes A, leaving B at 0 and C at 1. The walk steps down to
         // 1, meets C again, then reaches B. C's second removal finds nothing.
         d.AddEventListener("E", j.Make("C", [&d, &j] { d.RemoveEventListener("E", j.Make("A")); }));
       },
       {"C", "C", "B"},
       {"C", "B"},
       3},
      {"C clears the table: nothing else runs",
       [](TTEventDispatcher& d, Journal& j) {
         d.AddEventListener("E", j.Make("A"));
         d.AddEventListener("E", j.Make("B"));
         d.AddEventListener("E", j.Make("C", [&d] { d.RemoveAllEventListeners(""); }));
       },
       {"C"},
       {},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The empty name clears every event. It has to come before the new journal, because listeners
    // left by the previous case point at a journal that is gone.
    bus().RemoveAllEventListeners("");
    Journal journal;
    c.setup(bus(), journal);
    EXPECT_EQ(bus().DispatchEvent("E"), c.firstCount);
    EXPECT_EQ(journal.calls, c.first);
    journal.calls.clear();
    bus().DispatchEvent("E");
    EXPECT_EQ(journal.calls, c.second);
  }
}

TEST_F(EventDispatcherTest, DuplicateIsWarnedCalledTwiceAndNeedsTwoRemovals) {
  Screen s;
  // The warning is read from captured stderr, so the log has to be sent there before the capture
  // starts.
  rt::SetLogToStderr(true);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(bus().AddEventListener(Constant::UpdateItem, &s, &Screen::OnItem));
  EXPECT_TRUE(bus().AddEventListener(Constant::UpdateItem, &s, &Screen::OnItem));
  std::string log = testing::internal::GetCapturedStderr();
  const std::string warning = "重复监听！type=UpdateItem";
  ASSERT_NE(log.find(warning), std::string::npos) << log;
  // The second search starts one character past the first hit, so the test fails if the first,
  // harmless registration is warned about too.
  EXPECT_EQ(log.find(warning, log.find(warning) + 1), std::string::npos) << "warned more than once";

  EXPECT_EQ(bus().DispatchEvent(Constant::UpdateItem), 2);
  EXPECT_EQ(s.items, 2);
  EXPECT_TRUE(bus().RemoveEventListener(Constant::UpdateItem, &s, &Screen::OnItem));
  // One removal takes out one of the two equal entries; the next dispatch therefore raises items
  // from 2 to 3, not to 4.
  EXPECT_TRUE(bus().HasEventListener(Constant::UpdateItem, &s, &Screen::OnItem));
  bus().DispatchEvent(Constant::UpdateItem);
  EXPECT_EQ(s.items, 3);
  EXPECT_TRUE(bus().RemoveEventListener(Constant::UpdateItem, &s, &Screen::OnItem));
  EXPECT_FALSE(bus().RemoveEventListener(Constant::UpdateItem, &s, &Screen::OnItem));
  // The emptied list stays: dispatch finds it and reports nobody.
  EXPECT_EQ(bus().DispatchEvent(Constant::UpdateItem), 0);
}

TEST_F(EventDispatcherTest, SelectorsAreEqualByTargetAndMethod) {
  Screen a, b;
  bus().AddEventListener(Constant::UpdateDiamonds, &a, &Screen::OnDiamonds);
  EXPECT_TRUE(bus().HasEventListener(Constant::UpdateDiamonds, &a, &Screen::OnDiamonds));
  // From here each lookup differs from the registration in one part: the target, then the method,
  // then the event name. One difference is enough to miss.
  EXPECT_FALSE(bus().HasEventListener(Constant::UpdateDiamonds, &b, &Screen::OnDiamonds));
  EXPECT_FALSE(bus().HasEventListener(Constant::UpdateDiamonds, &a, &Screen::OnItem));
  EXPECT_FALSE(bus().HasEventListener(Constant::UpdateItem, &a, &Screen::OnDiamonds));
  EXPECT_FALSE(bus().RemoveEventListener(Constant::UpdateDiamonds, &b, &Screen::OnDiamonds));

  bus().DispatchEvent(Constant::UpdateDiamonds, DiamondsUpdate{120, -80});
  EXPECT_EQ(a.diamonds, 120);
  EXPECT_EQ(b.diamonds, -1);
}

TEST_F(EventDispatcherTest, RemovingByTargetAndByName) {
  Screen a, b;
  for (const char* name : {"One", "Two"}) {
    bus().AddEventListener(name, &a, &Screen::OnItem);
    bus().AddEventListener(name, &b, &Screen::OnItem);
    // Each name now holds a, b, a, so removing by target has to take out two entries that are not
    // neighbours, in both lists. A surviving OnDiamonds would throw on these dispatches, which
    // carry no DiamondsUpdate.
    bus().AddEventListener(name, &a, &Screen::OnDiamonds);
  }
  bus().RemoveAllEventListenersWithTarget(&a);
  EXPECT_EQ(bus().DispatchEvent("One"), 1);
  EXPECT_EQ(bus().DispatchEvent("Two"), 1);
  EXPECT_EQ(b.items, 2);
  EXPECT_EQ(a.items, 0);

  // Clearing one name returns false whether or not the name is known; clearing everything with the
  // empty name returns true.
  EXPECT_FALSE(bus().RemoveAllEventListeners("One"));
  EXPECT_EQ(bus().DispatchEvent("One"), 0);
  EXPECT_EQ(bus().DispatchEvent("Two"), 1);
  EXPECT_FALSE(bus().RemoveAllEventListeners("Unknown"));
  EXPECT_TRUE(bus().RemoveAllEventListeners(""));
  // The names themselves are gone, not just the entries of their lists.
  EXPECT_TRUE(bus().m_dictListeners.empty());
}

TEST_F(EventDispatcherTest, NestedDispatchRunsToCompletionFirst) {
  bus().AddEventListener("Inner", j.Make("inner"));
  bus().AddEventListener("Outer", j.Make("outer-old"));
  // The inner dispatch is called from within the newer outer listener, so "inner" is recorded
  // before the outer walk gets to the older one.
  bus().AddEventListener("Outer", j.Make("outer-new", [this] { bus().DispatchEvent("Inner"); }));
  bus().DispatchEvent("Outer");
  EXPECT_EQ(j.calls, (std::vector<std::string>{"outer-new", "inner", "outer-old"}));
}

}  // namespace
