#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/Engine.h"
#include "runtime/UIBuild.h"
#include "runtime/UIInputField.h"
#include "runtime/UIRecycleList.h"
#include "runtime/UIScrollView.h"

namespace {

constexpr int64_t kFrame = 16667;

rt::Engine& Headless(int w = 720, int h = 1280) {
  rt::EngineOptions o;
  o.width = w;
  o.height = h;
  return rt::Engine::Create(o);
}

// Screen pixels for a canvas offset from a node's centre (canvas y up, screen y down).
rt::Vec2 Screen(const rt::Node* n, rt::Vec2 canvasOffset = {0, 0}) {
  float s = rt::UILayout::CanvasScale();
  rt::Vec2 c = rt::UILayout::ScreenCenter(n);
  return {c.x + canvasOffset.x * s, c.y - canvasOffset.y * s};
}

void Tap(rt::Engine& e, rt::Vec2 p) {
  e.input().PointerDown(0, p);
  e.Step(kFrame);
  e.input().PointerUp(0, p);
  e.Step(kFrame);
}

// Presses at `from`, moves to `to` over `frames` frames, optionally holds still, lifts.
void Drag(rt::Engine& e, rt::Vec2 from, rt::Vec2 to, int frames, double holdSeconds = 0) {
  e.input().PointerDown(0, from);
  e.Step(kFrame);
  for (int k = 1; k <= frames; ++k) {
    e.input().PointerMove(0, from + (to - from) * (static_cast<float>(k) / frames));
    e.Step(kFrame);
  }
  if (holdSeconds > 0) e.Advance(holdSeconds, kFrame);
  e.input().PointerUp(0, to);
  e.Step(kFrame);
}

// A 600 x 800 vertical view in the middle of the canvas over 600 x 3000 of content.
rt::UIScrollView* MakeView(rt::Vec2 contentSize = {600, 3000}) {
  rt::Node* canvas = rt::ui::MakeCanvas("Canvas");
  return rt::ui::ScrollView(canvas, "Scroll", rt::ui::kCenter, {0, 0}, {600, 800}, contentSize);
}

float ContentY(rt::UIScrollView* sv) { return sv->content->localPosition.y; }

TEST(RuntimeWidgets, ScrollDragMovesContentOneToOneInCanvasUnits) {
  // The same drag in canvas units moves the content by that much whatever the screen size.
  struct Size {
    int w, h;
  };
  for (Size size : {Size{720, 1280}, Size{1080, 1920}, Size{360, 640}, Size{1440, 1280}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    rt::Engine& e = Headless(size.w, size.h);
    rt::UIScrollView* sv = MakeView();
    rt::Vec2 from = Screen(sv->node(), {0, -200});
    rt::Vec2 to = Screen(sv->node(), {80, 100});  // 300 up, 80 across a vertical-only view
    e.input().PointerDown(0, from);
    e.Step(kFrame);
    for (int k = 1; k <= 6; ++k) {
      e.input().PointerMove(0, from + (to - from) * (k / 6.0f));
      e.Step(kFrame);
    }
    EXPECT_TRUE(sv->isDragging());
    EXPECT_NEAR(ContentY(sv), 300, 0.01);
    EXPECT_EQ(sv->content->localPosition.x, 0);
    // Held still before lifting: no fling.
    e.Advance(0.3, kFrame);
    e.input().PointerUp(0, to);
    e.Advance(1.0, kFrame);
    EXPECT_FALSE(sv->isDragging());
    EXPECT_NEAR(ContentY(sv), 300, 0.01);
    rt::Engine::Shutdown();
  }
}

TEST(RuntimeWidgets, ScrollFlingAndSpringBackDoNotDependOnFrameSize) {
  struct Case {
    const char* name;
    rt::UIScrollView::Movement movement;
    float dragUp;        // canvas units, over 5 frames
    double hold;         // seconds still before lifting
    float restY;         // where the content ends
    bool passesTheEdge;  // whether a fling goes past restY on the way
  };
  const Case cases[] = {
      // Flung towards the bottom edge (range 0..2200): it coasts past and springs back.
      {"fling past the bottom, elastic", rt::UIScrollView::Movement::Elastic, 400, 0, 2200, true},
      {"fling past the bottom, clamped", rt::UIScrollView::Movement::Clamped, 400, 0, 2200, false},
      // Pulled down past the top and held: rubber-banded, then back to the top.
      {"pull over the top", rt::UIScrollView::Movement::Elastic, -300, 0.3, 0, true},
      // A slow fling stops inside.
      {"short fling", rt::UIScrollView::Movement::Elastic, 60, 0, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<float>> runs;
    for (int64_t frame : {4000, 16667, 33333, 50000}) {
      rt::Engine& e = Headless();
      rt::UIScrollView* sv = MakeView();
      sv->movement = c.movement;
      rt::Node* view = sv->node();
      Drag(e, Screen(view, {0, -150}), Screen(view, {0, -150 + c.dragUp}), 5, c.hold);
      if (c.dragUp < 0) {
        // While pulled past the edge the content follows less than the finger.
        EXPECT_LT(ContentY(sv), 0);
        EXPECT_GT(ContentY(sv), c.dragUp);
      }
      std::vector<float> track;
      float hi = ContentY(sv);
      for (int i = 0; i < 80; ++i) {
        e.Advance(0.05, frame);
        track.push_back(ContentY(sv));
        hi = std::max(hi, ContentY(sv));
      }
      float end = track.back();
      if (c.restY < 0) {
        EXPECT_TRUE(end > 60 && end < 2200) << "frame " << frame << " end " << end;
      } else {
        EXPECT_NEAR(end, c.restY, 0.05) << "frame " << frame;
      }
      if (c.restY > 0) {
        EXPECT_EQ(hi > c.restY + 1, c.passesTheEdge) << "frame " << frame << " max " << hi;
      }
      EXPECT_EQ(sv->velocity().y, 0);
      runs.push_back(track);
      rt::Engine::Shutdown();
    }
    for (size_t r = 1; r < runs.size(); ++r)
      for (size_t i = 0; i < runs[0].size(); ++i)
        ASSERT_NEAR(runs[r][i], runs[0][i], 0.5) << "run " << r << " at " << (i + 1) * 0.05 << " s";
  }
}

TEST(RuntimeWidgets, ButtonInsideScrollViewClicksOnTapNotOnDrag) {
  rt::Engine& e = Headless();
  rt::UIScrollView* sv = MakeView();
  int clicks = 0;
  rt::UIButton* b =
      rt::ui::Button(sv->content, "btnItem", "", "", "Item", rt::ui::kTop, {0, -200}, {500, 120}, [&] { ++clicks; });
  rt::Node* bn = b->node();
  e.Step(kFrame);

  Tap(e, Screen(bn));
  EXPECT_EQ(clicks, 1);
  EXPECT_NEAR(ContentY(sv), 0, 0.01);

  // A small wobble is still a tap.
  e.input().PointerDown(0, Screen(bn));
  e.Step(kFrame);
  e.input().PointerMove(0, Screen(bn, {0, 6}));
  e.Step(kFrame);
  e.input().PointerUp(0, Screen(bn, {0, 6}));
  e.Step(kFrame);
  EXPECT_EQ(clicks, 2);

  // Drags that start and end on the button scroll and do not click.
  rt::Vec2 start = Screen(bn);
  Drag(e, start, {start.x, start.y - 40}, 4, 0.2);
  e.input().PointerDown(0, start);  // there and back
  e.Step(kFrame);
  e.input().PointerMove(0, {start.x, start.y - 40});
  e.Step(kFrame);
  e.input().PointerMove(0, start);
  e.Step(kFrame);
  e.input().PointerUp(0, start);
  e.Advance(0.5);
  EXPECT_EQ(clicks, 2);
  EXPECT_NEAR(ContentY(sv), 40, 0.01);
  EXPECT_EQ(bn->localScale.x, 1);  // pressed look undone
  rt::Engine::Shutdown();
}

TEST(RuntimeWidgets, ScrollPositionSetGetAndScrollTo) {
  Headless();
  rt::UIScrollView* sv = MakeView();
  std::vector<float> changes;
  sv->onValueChanged = [&](rt::Vec2 p) { changes.push_back(p.y); };
  EXPECT_FLOAT_EQ(sv->verticalNormalizedPosition(), 1);  // top showing

  sv->SetVerticalNormalizedPosition(0);
  EXPECT_NEAR(ContentY(sv), 2200, 0.01);
  sv->SetVerticalNormalizedPosition(0.25f);
  EXPECT_NEAR(ContentY(sv), 1650, 0.01);
  EXPECT_NEAR(sv->verticalNormalizedPosition(), 0.25f, 1e-4);
  EXPECT_EQ(changes, (std::vector<float>{0, 0.25f}));

  // ScrollTo centres a child when the edges allow, else goes as far as they do.
  rt::Node* mid = rt::ui::Rect(sv->content, "mid", rt::ui::kTop, {0, -1500}, {100, 100});
  rt::Node* nearTop = rt::ui::Rect(sv->content, "nearTop", rt::ui::kTop, {0, -50}, {100, 100});
  sv->ScrollTo(mid);
  EXPECT_NEAR(ContentY(sv), 1100, 0.01);
  EXPECT_NEAR(rt::UILayout::ScreenCenter(mid).y, rt::UILayout::ScreenCenter(sv->node()).y, 0.01);
  sv->ScrollTo(nearTop);
  EXPECT_NEAR(ContentY(sv), 0, 0.01);

  // Content smaller than the view stays at the top and reads 1.
  sv->content->GetComponent<rt::RectTransform>()->sizeDelta = {600, 500};
  sv->SetVerticalNormalizedPosition(0);
  EXPECT_NEAR(ContentY(sv), 0, 0.01);
  EXPECT_FLOAT_EQ(sv->verticalNormalizedPosition(), 1);
  rt::Engine::Shutdown();
}

struct ListFixture {
  rt::UIRecycleList* list = nullptr;
  std::string prefix = "#";
  int binds = 0;
};

// Cells have a "Label" text showing the bound index.
rt::UIRecycleList* MakeList(ListFixture& f, int count, rt::Vec2 itemSize, int columns) {
  rt::Node* canvas = rt::ui::MakeCanvas("Canvas");
  f.list = rt::ui::RecycleList(
      canvas, "List", rt::ui::kCenter, {0, 0}, {600, 800}, count, itemSize, columns,
      [](rt::Node* parent) {
        rt::Node* cell = rt::ui::Rect(parent, "Cell", rt::ui::kCenter, {0, 0}, {10, 10});
        rt::ui::Text(cell, "Label", "", 30, rt::Color(), rt::ui::kCenter, {0, 0}, {100, 40});
        return cell;
      },
      [&f](rt::Node* cell, int index) {
        ++f.binds;
        cell->Find("Label")->GetComponent<rt::UIText>()->text = f.prefix + std::to_string(index);
      });
  return f.list;
}

std::string LabelOf(rt::Node* cell) { return cell->Find("Label")->GetComponent<rt::UIText>()->text; }

int ActiveChildren(rt::Node* n) {
  int k = 0;
  for (auto& c : n->children()) k += c->activeSelf();
  return k;
}

// Every live cell shows its own index, sits where that index belongs and the live cells cover the
// view from top to bottom.
void ExpectCoherent(ListFixture& f) {
  rt::UIScrollView* sv = f.list->scrollView();
  rt::Node* content = sv->content;
  EXPECT_EQ(ActiveChildren(content), static_cast<int>(f.list->cells().size()));
  float viewTop = rt::UILayout::ScreenCenter(sv->node()).y - 400, viewBottom = viewTop + 800;
  float covered = viewTop;
  rt::Vec2 size = f.list->itemSize;
  for (auto& [index, cell] : f.list->cells()) {
    EXPECT_EQ(LabelOf(cell), f.prefix + std::to_string(index));
    EXPECT_EQ(f.list->IndexOf(cell), index);
    rt::Vec2 c = rt::UILayout::ScreenCenter(cell);
    rt::Vec2 expect = rt::UILayout::ScreenCenter(content);
    rt::Rect cr = sv->contentRect();
    rt::Vec2 off = f.list->ItemCenter(index);
    expect = {expect.x - cr.w / 2 + off.x, expect.y - cr.h / 2 - off.y};
    EXPECT_NEAR(c.x, expect.x, 0.01);
    EXPECT_NEAR(c.y, expect.y, 0.01);
    if (c.y - size.y / 2 <= covered + 0.01) covered = std::max(covered, c.y + size.y / 2);
  }
  EXPECT_GE(covered, std::min(viewBottom, rt::UILayout::ScreenCenter(content).y + sv->contentRect().h / 2) - 0.01);
}

TEST(RuntimeWidgets, RecycleListKeepsOnlyVisibleRowsAndBindsTheirIndices) {
  struct Case {
    const char* name;
    int columns;
    rt::Vec2 itemSize;
    std::function<void(rt::Engine&, rt::UIRecycleList*)> scroll;
    int firstIndex, lastIndex;  // live cells afterwards
  };
  const Case cases[] = {
      {"list at the top", 1, {600, 100}, [](rt::Engine&, rt::UIRecycleList*) {}, 0, 8},
      {"list dragged 1234 up",
       1,
       {600, 100},
       [](rt::Engine& e, rt::UIRecycleList* l) {
         rt::Node* v = l->node();
         Drag(e, Screen(v, {0, -300}), Screen(v, {0, -300 + 1234}), 10, 0.3);
       },
       12,
       21},
      {"list at the bottom",
       1,
       {600, 100},
       [](rt::Engine&, rt::UIRecycleList* l) { l->scrollView()->SetVerticalNormalizedPosition(0); },
       192,
       199},
      {"grid scrolled to item 150",
       4,
       {150, 150},
       [](rt::Engine&, rt::UIRecycleList* l) { l->ScrollToIndex(150); },
       136,
       167},
      {"list flung and left to coast",
       1,
       {600, 100},
       [](rt::Engine& e, rt::UIRecycleList* l) {
         rt::Node* v = l->node();
         Drag(e, Screen(v, {0, -300}), Screen(v, {0, 300}), 4);
         e.Advance(5);
       },
       -1,
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::Engine& e = Headless();
    ListFixture f;
    MakeList(f, 200, c.itemSize, c.columns);
    e.Step(kFrame);
    c.scroll(e, f.list);
    e.Step(kFrame);
    ASSERT_FALSE(f.list->cells().empty());
    if (c.firstIndex >= 0) {
      EXPECT_EQ(f.list->cells().begin()->first, c.firstIndex);
      EXPECT_EQ(f.list->cells().rbegin()->first, c.lastIndex);
      EXPECT_EQ(static_cast<int>(f.list->cells().size()), c.lastIndex - c.firstIndex + 1);
    }
    // Never more cells than the rows the view can touch and one more.
    int rowsInView = static_cast<int>(std::ceil(800 / c.itemSize.y)) + 1;
    EXPECT_LE(static_cast<int>(f.list->cells().size()), (rowsInView + 1) * c.columns);
    EXPECT_LE(f.list->createdCount(), (rowsInView + 1) * c.columns);
    ExpectCoherent(f);
    rt::Engine::Shutdown();
  }
}

TEST(RuntimeWidgets, RecycleListRefreshAndCountChanges) {
  rt::Engine& e = Headless();
  ListFixture f;
  MakeList(f, 200, {600, 100}, 1);
  f.list->ScrollToIndex(100);
  e.Step(kFrame);
  EXPECT_NE(f.list->CellAt(100), nullptr);
  EXPECT_NEAR(rt::UILayout::ScreenCenter(f.list->CellAt(100)).y, rt::UILayout::ScreenCenter(f.list->node()).y, 0.01);

  f.prefix = "L";
  f.list->Refresh();
  ExpectCoherent(f);

  // Fewer items than the view holds: the content springs back to the top, one cell each.
  f.list->itemCount = 5;
  e.Advance(1.0);
  EXPECT_EQ(f.list->cells().size(), 5u);
  EXPECT_NEAR(f.list->scrollView()->content->localPosition.y, 0, 0.05);
  ExpectCoherent(f);
  rt::Engine::Shutdown();
}

rt::UIInputField* MakeField(rt::Node* canvas, const std::string& name, rt::Vec2 pos) {
  return rt::ui::InputField(canvas, name, "", "", "Type here", rt::ui::kCenter, pos, {500, 90});
}

TEST(RuntimeWidgets, InputFieldEditing) {
  using CT = rt::UIInputField::ContentType;
  struct Case {
    const char* name;
    CT type;
    int limit;
    std::string typed;  // '\b' is a backspace
    std::string expect;
    std::string expectSet;  // the same characters given to SetText
  };
  const Case cases[] = {
      {"backspace removes one code point", CT::Standard, 0, "h\xC3\xA9llo\b\xE6\x97\xA5\xE6\x9C\xAC\b",
       "h\xC3\xA9ll\xE6\x97\xA5", "h\xC3\xA9llo\xE6\x97\xA5\xE6\x9C\xAC"},
      {"two-byte and four-byte code points", CT::Standard, 0, "a\xC3\xA9\b\xF0\x9F\x98\x80\bb", "ab",
       "a\xC3\xA9\xF0\x9F\x98\x80"
       "b"},
      {"backspace on empty", CT::Standard, 0, "\b\bx", "x", "x"},
      {"limit cuts ascii", CT::Standard, 5, "abcdefg", "abcde", "abcde"},
      {"limit counts code points", CT::Standard, 3, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9Ex",
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
      {"backspace makes room under the limit", CT::Standard, 3, "abc\bde", "abd", "abc"},
      {"integer keeps digits and a leading minus", CT::IntegerNumber, 0, "-12a3-4.5", "-12345", "-12345"},
      {"integer minus only first", CT::IntegerNumber, 0, "7-1", "71", "71"},
      {"control characters dropped", CT::Standard, 0, "a\tb\x7f", "ab", "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::Engine& e = Headless();
    rt::UIInputField* field = MakeField(rt::ui::MakeCanvas("Canvas"), "Name", {0, 0});
    field->contentType = c.type;
    field->characterLimit = c.limit;
    std::vector<std::string> changes;
    field->onValueChanged = [&](const std::string& s) { changes.push_back(s); };
    e.Step(kFrame);
    EXPECT_FALSE(rt::UIInputField::TypeText("ignored"));  // nothing has the focus
    Tap(e, Screen(field->node()));
    ASSERT_EQ(rt::UIInputField::focused(), field);
    EXPECT_TRUE(rt::UIInputField::TypeText(c.typed));
    EXPECT_EQ(field->text(), c.expect);
    EXPECT_EQ(field->textComponent->text, c.expect);
    EXPECT_EQ(field->placeholder->node()->activeSelf(), c.expect.empty());
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), c.expect);
    // Set from code, the value obeys the same rules (a backspace is just a control character).
    field->SetText(c.typed);
    EXPECT_EQ(field->text(), c.expectSet);
    EXPECT_EQ(changes.back(), c.expectSet);
    rt::Engine::Shutdown();
  }
}

TEST(RuntimeWidgets, InputFieldFocusCaretAndEndOfEditing) {
  rt::Engine& e = Headless();
  rt::Node* canvas = rt::ui::MakeCanvas("Canvas");
  rt::UIInputField* name = MakeField(canvas, "Name", {0, 200});
  rt::UIInputField* age = MakeField(canvas, "Age", {0, -200});
  age->contentType = rt::UIInputField::ContentType::IntegerNumber;
  std::vector<std::string> ended;
  name->onEndEdit = [&](const std::string& s) { ended.push_back("name:" + s + (name->wasCanceled() ? "!" : "")); };
  age->onEndEdit = [&](const std::string& s) { ended.push_back("age:" + s); };
  e.Step(kFrame);
  EXPECT_TRUE(name->placeholder->node()->activeSelf());

  // A drag across the field does not focus it.
  Drag(e, Screen(name->node(), {-150, 0}), Screen(name->node(), {150, 0}), 4);
  EXPECT_EQ(rt::UIInputField::focused(), nullptr);

  Tap(e, Screen(name->node()));
  ASSERT_TRUE(name->isFocused());
  // The caret blinks on the game clock: on for half of every 1 / 0.85 s.
  rt::Node* caret = name->textComponent->node()->Find("Caret");
  ASSERT_NE(caret, nullptr);
  std::vector<bool> shown;
  for (int i = 0; i < 5; ++i) {
    shown.push_back(caret->activeSelf());
    e.Advance(0.3);
  }
  EXPECT_EQ(shown, (std::vector<bool>{true, true, false, false, true}));

  // Enter ends editing and keeps the text.
  rt::UIInputField::TypeText("Ann");
  EXPECT_TRUE(rt::UIInputField::SubmitFocused());
  EXPECT_EQ(rt::UIInputField::focused(), nullptr);
  EXPECT_FALSE(rt::UIInputField::TypeText("x"));
  e.Step(kFrame);
  EXPECT_FALSE(caret->activeSelf());

  // Escape puts back the text it had when focused.
  Tap(e, Screen(name->node()));
  rt::UIInputField::TypeText("ie");
  EXPECT_EQ(name->text(), "Annie");
  EXPECT_TRUE(rt::UIInputField::CancelFocused());
  EXPECT_EQ(name->text(), "Ann");

  // Tapping the other field moves the focus; a touch elsewhere takes it away.
  Tap(e, Screen(name->node()));
  rt::UIInputField::TypeText("a\b");
  Tap(e, Screen(age->node()));
  EXPECT_TRUE(age->isFocused());
  rt::UIInputField::TypeText("42\n");  // a newline submits
  EXPECT_EQ(rt::UIInputField::focused(), nullptr);
  Tap(e, Screen(age->node()));
  rt::UIInputField::Backspace();
  Tap(e, Screen(canvas, {0, -500}));
  EXPECT_EQ(rt::UIInputField::focused(), nullptr);

  // A hidden field loses the focus.
  Tap(e, Screen(name->node()));
  name->node()->SetActive(false);
  EXPECT_EQ(rt::UIInputField::focused(), nullptr);

  EXPECT_EQ(ended, (std::vector<std::string>{"name:Ann", "name:Ann!", "name:Ann", "age:42", "age:4", "name:Ann"}));
  rt::Engine::Shutdown();
}

}  // namespace
