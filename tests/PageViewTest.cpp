// The paged scroller driven by touches: which page a swipe settles on, the glide, paging by index.
#include "services/PageView.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/Engine.h"
#include "runtime/UIBuild.h"
#include "runtime/UITransform.h"

namespace {

constexpr int64_t kFrame = 16667;

class PageViewTest : public ::testing::Test {
 protected:
  void SetUp() override { rt::Engine::Create(rt::EngineOptions{}); }
  void TearDown() override { rt::Engine::Shutdown(); }

  // A 600-wide view in the middle of the canvas with `pages` pages, started.
  PageView* Make(int pages, float sensitivity) {
    PageView* pv = PageView::Create(rt::ui::MakeCanvas("Canvas"), "PageView", rt::ui::kCenter, {0, 0}, {600, 400});
    for (int i = 0; i < pages; ++i)
      rt::ui::Rect(pv->content, "Page" + std::to_string(i), rt::ui::kCenter, {0, 0}, {600, 400});
    pv->sensitivity = sensitivity;
    // Page changes are collected in order, so tests can check both which pages were reported and
    // that nothing was reported twice.
    pv->OnPageChanged = [this](int i) { changes.push_back(i); };
    pv->OnStart();
    return pv;
  }
  // Screen pixels of a canvas offset from the view's centre.
  static rt::Vec2 Screen(const rt::Node* n, float dx) {
    // Touches are given in screen pixels while page widths are in canvas units, so dx has to be
    // scaled or a swipe would cover the wrong share of a page.
    float s = rt::UILayout::CanvasScale();
    rt::Vec2 c = rt::UILayout::ScreenCenter(n);
    return {c.x + dx * s, c.y};
  }
  // A finger across the view by dx canvas units, lifted after a pause.
  void Swipe(PageView* pv, float dx) {
    rt::Engine& e = rt::Engine::Get();
    rt::Vec2 from = Screen(pv->node(), 0), to = Screen(pv->node(), dx);
    e.input().PointerDown(0, from);
    e.Step(kFrame);
    for (int k = 1; k <= 5; ++k) {
      e.input().PointerMove(0, from + (to - from) * (k / 5.0f));
      e.Step(kFrame);
    }
    // The finger rests before lifting, so where the page settles depends on the distance dragged
    // and not on the speed of the last move.
    e.Advance(0.1, kFrame);
    e.input().PointerUp(0, to);
    e.Step(kFrame);
  }
  static float X(PageView* pv) { return pv->content->localPosition.x; }

  std::vector<int> changes;
};

TEST_F(PageViewTest, StartWidensTheContentAndSpacesThePagesEvenly) {
  struct Case {
    int pages;
    std::vector<float> posList;
  };
  // Positions are fractions of the scroll range, i / (pages - 1). A single page has no range and
  // gets just 0.
  for (const Case& c : {Case{3, {0, 0.5f, 1}}, Case{5, {0, 0.25f, 0.5f, 0.75f, 1}}, Case{1, {0}}}) {
    PageView* pv = Make(c.pages, 1);
    EXPECT_EQ(pv->posList, c.posList);
    EXPECT_EQ(pv->GetMaxPageCount(), c.pages);
    EXPECT_FLOAT_EQ(pv->contentRect().w, 600.0f * c.pages);
    // Starting selects no page; the index stays -1 until a pageTo, SetPageIndex or swipe sets it.
    EXPECT_EQ(pv->currentPageIndex, -1);
  }
}

TEST_F(PageViewTest, ASwipeSettlesOnThePageNearestToWhereItWasHeading) {
  struct Case {
    const char* what;
    int pages, from;
    float sensitivity, dx;
    int settles;
  };
  // The heading is the drag times (1 + sensitivity). With three pages the content travels 1200, so
  // -200 is 0.167 of the range, or 0.333 when doubled; the midpoint between pages 0 and 1 is 0.25,
  // so only the doubled swipe moves on.
  const Case cases[] = {
      {"a third of a page, doubled", 3, 0, 1, -200, 1},
      {"a third of a page as it is", 3, 0, 0, -200, 0},
      {"exactly midway goes to the lower page", 2, 0, 0, -300, 0},
      {"midway from above too", 2, 1, 0, 300, 0},
      {"just past midway", 2, 0, 0, -310, 1},
      {"far past the last page", 3, 1, 1, -900, 2},
      {"back past the first page", 3, 1, 1, 500, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every view sits in the middle of its canvas, so one left over from the previous case would
    // lie under the same touches.
    rt::Engine::Create(rt::EngineOptions{});
    PageView* pv = Make(c.pages, c.sensitivity);
    pv->pageTo(c.from);
    // Moving to the starting page reports a change of its own, which must not count as the
    // swipe's.
    changes.clear();
    Swipe(pv, c.dx);
    EXPECT_EQ(pv->currentPageIndex, c.settles);
    EXPECT_EQ(changes, c.settles == c.from ? std::vector<int>{} : std::vector<int>{c.settles});
    rt::Engine::Get().Advance(0.3, kFrame);
    EXPECT_NEAR(X(pv), -600.0f * c.settles, 0.01);
  }
}

TEST_F(PageViewTest, TheGlideTakesAQuarterSecondAtAnyFrameRate) {
  for (int64_t frame : {int64_t{8333}, int64_t{16667}, int64_t{50000}, int64_t{125000}}) {
    SCOPED_TRACE(frame);
    rt::Engine::Create(rt::EngineOptions{});
    PageView* pv = Make(3, 1);
    pv->pageTo(0);
    Swipe(pv, -200);
    // The release frame already glides one frame; the rest follows.
    rt::Engine& e = rt::Engine::Get();
    float released = X(pv);
    EXPECT_LT(released, -200.0f);
    EXPECT_GT(released, -600.0f);
    EXPECT_FALSE(pv->stopMove);
    // Together with the release frame this stops 0.03 s short of the quarter second; the next 0.04
    // s ends 0.01 s past it.
    e.Advance(0.25 - kFrame / 1e6 - 0.03, frame);
    EXPECT_FALSE(pv->stopMove);
    e.Advance(0.04, frame);
    EXPECT_TRUE(pv->stopMove);
    EXPECT_NEAR(X(pv), -600.0f, 0.01);
  }
}

TEST_F(PageViewTest, PagingByIndexJumpsAtOnceAndIgnoresPagesThatAreNotThere) {
  PageView* pv = Make(3, 1);
  pv->pageTo(2);
  EXPECT_NEAR(X(pv), -1200.0f, 0.01);
  pv->pageTo(2);
  pv->pageTo(-1);
  pv->pageTo(3);
  EXPECT_NEAR(X(pv), -1200.0f, 0.01);
  // Only the first call is reported: page 2 again is no change, and -1 and 3 lie outside 0 to 2.
  EXPECT_EQ(changes, std::vector<int>{2});

  // Only notes the index.
  pv->SetPageIndex(1);
  EXPECT_EQ(pv->currentPageIndex, 1);
  EXPECT_NEAR(X(pv), -1200.0f, 0.01);
  EXPECT_EQ(changes, (std::vector<int>{2, 1}));

  // A jump during a glide ends the glide there.
  pv->pageTo(0);
  Swipe(pv, -200);
  pv->pageTo(0);
  // Half a second is longer than a whole glide, so a glide still alive would have carried the
  // content to page 1.
  rt::Engine::Get().Advance(0.5, kFrame);
  EXPECT_NEAR(X(pv), 0.0f, 0.01);
  EXPECT_EQ(pv->currentPageIndex, 0);
}

}  // namespace
