/*
 * Pops dialogs, notice boxes, the loading view and toasts in a bare scene and checks what each
 * leaves behind. Views are popped through the DialogManager singleton or through helpers that use
 * it, and the results are read back from the canvas's child order, the overlay and the dialog
 * stack. Two counters fed by dispatcher events show what was announced, as distinct from what
 * changed. Tests move the game clock themselves with Step or Advance, so animations and timed
 * removals are checked at chosen moments.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/Engine.h"
#include "runtime/InputScript.h"
#include "runtime/Localization.h"
#include "runtime/UIBuild.h"
#include "services/AudioPlayer.h"
#include "services/Constant.h"
#include "services/DialogManager.h"
#include "services/LoadingComponent.h"
#include "services/NoticeComponent.h"
#include "services/TTEventDispatcher.h"
#include "services/TipsComponent.h"
#include "services/Utils.h"

namespace {

class DialogManagerTest : public ::testing::Test {
 protected:
  // The order matters: the engine must exist before a scene can be registered, and the canvas that
  // the tests look up appears only once the scene has loaded.
  void SetUp() override {
    rt::Engine& e = rt::Engine::Create(rt::EngineOptions{});
    rt::Localization::Load("en");
    e.RegisterScene("Plain", [] {
      rt::Node* canvas = rt::ui::MakeCanvas("Canvas");
      rt::ui::Fill(canvas, "Board");
    });
    e.LoadScene("Plain");
    auto* bus = TTEventDispatcher::Instance();
    // The string beside the owner tells its listeners apart. A test can add another one for the
    // same event, as the CloseAll test does with "sizes", and these counters go on counting.
    bus->AddEventListener(Constant::DialogPoped,
                          TTListenerSelector(this, "poped", [this](const std::any&) { ++poped; }));
    bus->AddEventListener(Constant::DialogClosed,
                          TTListenerSelector(this, "closed", [this](const std::any&) { ++closed; }));
  }
  void TearDown() override { rt::Engine::Shutdown(); }

  rt::Engine& e() { return rt::Engine::Get(); }
  DialogManager& dm() { return *DialogManager::Instance(); }
  // Looked up on each call rather than kept, because a scene load replaces the canvas.
  rt::Node* canvas() { return e().Find("Canvas"); }
  // Built without a parent: Popup is what attaches the node to the canvas. The 400 by 300 size
  // does not survive that, since Popup stretches the dialog and leaves its sizeDelta at 0.
  rt::Node* Dialog(const std::string& name) { return rt::ui::Rect(nullptr, name, rt::ui::kCenter, {0, 0}, {400, 300}); }
  // Names of the canvas's children in drawing order.
  std::vector<std::string> Layers() {
    std::vector<std::string> out;
    for (auto& c : canvas()->children()) out.push_back(c->name);
    return out;
  }
  // Call this only while a dialog is open. The overlay is null once the stack is empty, and it is
  // dereferenced here unchecked.
  rt::Color OverlayColor() { return dm().overLay()->GetComponent<rt::UIImage>()->color; }

  int poped = 0, closed = 0;
};

TEST_F(DialogManagerTest, OneOverlayStaysBelowTheTopDialog) {
  rt::Node* a = Dialog("A");
  dm().Popup(a, DialogOptions{{"withoutAnim", "true"}});
  rt::Node* overlay = dm().overLay();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->name, "OverLay");
  EXPECT_EQ(OverlayColor(), DialogManager::layerNormalColor);
  auto* img = overlay->GetComponent<rt::UIImage>();
  ASSERT_NE(img->sprite, nullptr);
  EXPECT_EQ(img->sprite->name, "white");
  EXPECT_EQ(img->type, rt::UIImage::Type::Sliced);
  // Both stretch over the whole canvas.
  for (rt::Node* n : {overlay, a}) {
    auto* rect = n->GetComponent<rt::RectTransform>();
    EXPECT_EQ(n->parent(), canvas());
    EXPECT_EQ(rect->anchorMin, rt::Vec2(0, 0));
    EXPECT_EQ(rect->anchorMax, rt::Vec2(1, 1));
    EXPECT_EQ(rect->sizeDelta, rt::Vec2(0, 0));
  }
  EXPECT_EQ(Layers(), (std::vector<std::string>{"Board", "OverLay", "A"}));

  rt::Node* b = Dialog("B");
  dm().Popup(b, DialogOptions{{"withoutAnim", ""}});
  // The same node is moved up, not made again: it goes from index 1, under A, to index 2, under B.
  EXPECT_EQ(dm().overLay(), overlay);
  EXPECT_EQ(Layers(), (std::vector<std::string>{"Board", "A", "OverLay", "B"}));
  EXPECT_EQ(dm().dialogStack(), (std::vector<rt::Node*>{a, b}));
  EXPECT_TRUE(dm().IsTopestDialog(b));
  EXPECT_FALSE(dm().IsTopestDialog(a));
  EXPECT_EQ(poped, 2);

  // Closing the top one puts the overlay back under the new top.
  rt::Node* c = Dialog("C");
  dm().Popup(c);
  EXPECT_EQ(Layers(), (std::vector<std::string>{"Board", "A", "B", "OverLay", "C"}));
  dm().Close(c);
  EXPECT_EQ(Layers(), (std::vector<std::string>{"Board", "A", "OverLay", "B"}));
  EXPECT_EQ(closed, 1);

  // Closing the lower one keeps the overlay under the one left.
  rt::NodeRef aRef = a->Ref();
  // The ref is taken before the close because the raw pointer cannot tell afterwards whether its
  // node still exists; the ref turns false when the node goes.
  dm().Close(a);
  EXPECT_FALSE(aRef);
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(dm().overLay(), overlay);
  EXPECT_EQ(Layers(), (std::vector<std::string>{"Board", "OverLay", "B"}));

  // A view that is not on the stack is left alone.
  rt::Node* stray = Dialog("Stray");
  dm().Close(stray);
  EXPECT_FALSE(stray->destroyed());
  EXPECT_EQ(closed, 2);

  rt::NodeRef overlayRef = overlay->Ref();
  // The last dialog takes the overlay with it, so the canvas is back to Board alone.
  dm().Close(b);
  EXPECT_EQ(closed, 3);
  EXPECT_FALSE(overlayRef);
  EXPECT_EQ(dm().overLay(), nullptr);
  EXPECT_FALSE(dm().HasDialog());
  EXPECT_FALSE(dm().IsTopestDialog(b));
  EXPECT_EQ(Layers(), (std::vector<std::string>{"Board"}));
}

TEST_F(DialogManagerTest, OptionsChooseAnimationAndOverlayColour) {
  struct Case {
    const char* what;
    std::optional<DialogOptions> options;
    bool animates;
    rt::Color overlay;
  };
  const rt::Color normal = DialogManager::layerNormalColor, dark = DialogManager::layerDarkColor,
                  blue = DialogManager::layerBlueColor;
  // Only the presence of a key counts, so withoutAnim set to "false" still turns the animation
  // off. withoutAnim is looked at first, then darkColor, then blueColor; each of the three also
  // drops the animation, and an unknown key behaves like no options.
  std::vector<Case> cases = {
      {"no map", std::nullopt, true, normal},
      {"empty map", DialogOptions{}, true, normal},
      {"unknown key", DialogOptions{{"fast", "1"}}, true, normal},
      {"withoutAnim", DialogOptions{{"withoutAnim", "false"}}, false, normal},
      {"withoutAnim wins over colours", DialogOptions{{"withoutAnim", ""}, {"darkColor", ""}}, false, normal},
      {"darkColor", DialogOptions{{"darkColor", ""}}, false, dark},
      {"darkColor wins over blueColor", DialogOptions{{"blueColor", ""}, {"darkColor", ""}}, false, dark},
      {"blueColor", DialogOptions{{"blueColor", "x"}}, false, blue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::Node* d = Dialog("D");
    dm().Popup(d, c.options);
    // Read before time moves on: an animated dialog stands at its starting scale of 0.8, the
    // others are at full size at once.
    EXPECT_FLOAT_EQ(d->localScale.x, c.animates ? 0.8f : 1.0f);
    EXPECT_EQ(OverlayColor(), c.overlay);
    // Longer than the 0.2 s open animation, so both kinds must now be at scale 1.
    e().Advance(0.3);
    EXPECT_FLOAT_EQ(d->localScale.x, 1.0f);
    // Empties the stack so that the next row gets a new overlay. A kept one could carry this row's
    // colour into it.
    dm().CloseAll();
  }
}

TEST_F(DialogManagerTest, RecolouredOverlayLastsUntilTheLastDialogCloses) {
  dm().Popup(Dialog("Dark"), DialogOptions{{"darkColor", ""}});
  rt::Node* plain = Dialog("Plain");
  dm().Popup(plain);
  // A popup without options does not reset the colour: it belongs to the overlay, not to the
  // dialog on top.
  EXPECT_EQ(OverlayColor(), DialogManager::layerDarkColor);
  dm().Close(plain);
  EXPECT_EQ(OverlayColor(), DialogManager::layerDarkColor);
  dm().CloseAll();
  dm().Popup(Dialog("Fresh"));
  EXPECT_EQ(OverlayColor(), DialogManager::layerNormalColor);
}

TEST_F(DialogManagerTest, OpenAnimationStepsOnTheGameClock) {
  rt::Node* d = Dialog("D");
  dm().Popup(d);
  EXPECT_EQ(d->localScale, rt::Vec3(0.8f, 0.8f, 1));
  // Step counts in microseconds, so this is 0.033 s, halfway through the first tween from 0.8 to
  // 1.05. Only the bounds are checked, which leaves the easing curve free.
  e().Step(33000);
  EXPECT_GT(d->localScale.x, 0.8f);
  EXPECT_LT(d->localScale.x, 1.05f);
  // Each tween ends exactly at its value: 1.05 at 0.066 s, 0.98 at 0.116 s, 1 at 0.2 s.
  e().Step(33000);
  EXPECT_NEAR(d->localScale.x, 1.05f, 1e-5);
  e().Step(50000);
  EXPECT_NEAR(d->localScale.x, 0.98f, 1e-5);
  EXPECT_NEAR(d->localScale.y, 0.98f, 1e-5);
  // The bounce scales x and y only.
  EXPECT_FLOAT_EQ(d->localScale.z, 1.0f);
  e().Step(84000);
  EXPECT_EQ(d->localScale, rt::Vec3(1, 1, 1));
}

TEST_F(DialogManagerTest, CloseAllClosesEachAndDropsTheOverlay) {
  std::vector<rt::NodeRef> refs;
  for (const char* name : {"A", "B", "C"}) {
    rt::Node* d = Dialog(name);
    refs.push_back(d->Ref());
    dm().Popup(d);
  }
  // The listener fills this local by reference, so no DialogClosed may be sent after the test body
  // has returned.
  std::vector<size_t> sizesSeen;
  TTEventDispatcher::Instance()->AddEventListener(
      Constant::DialogClosed, TTListenerSelector(this, "sizes", [this, &sizesSeen](const std::any&) {
        sizesSeen.push_back(dm().dialogStack().size());
      }));
  dm().CloseAll();
  EXPECT_EQ(closed, 3);
  // Top first, each already off the stack when announced.
  EXPECT_EQ(sizesSeen, (std::vector<size_t>{2, 1, 0}));
  for (auto& r : refs) EXPECT_FALSE(r);
  EXPECT_EQ(dm().overLay(), nullptr);
  EXPECT_FALSE(dm().HasDialog());
}

TEST_F(DialogManagerTest, SceneLoadWithoutCloseAllLeavesNoStaleDialogs) {
  dm().Popup(Dialog("Old"));
  e().LoadScene("Plain");
  // The old canvas went with its scene, so neither the stack nor the overlay may still point at
  // nodes that were on it.
  EXPECT_FALSE(dm().HasDialog());
  EXPECT_EQ(dm().overLay(), nullptr);
  rt::Node* d = Dialog("New");
  dm().Popup(d);
  ASSERT_NE(dm().overLay(), nullptr);
  EXPECT_EQ(Layers(), (std::vector<std::string>{"Board", "OverLay", "New"}));
}

TEST_F(DialogManagerTest, NoticeOkRunsItsCallbackAfterTheBoxIsOff) {
  // The player keeps a running record of sounds; clearing it makes the count below cover this test
  // alone.
  AudioPlayer::Instance()->ClearPlayed();
  bool ran = false;
  NoticeComponent* second = nullptr;
  NoticeComponent* notice = NoticeComponent::CreateAndPopYes("Not enough diamonds", [&] {
    ran = true;
    // The box has to be off the stack before the callback runs, so that a callback can open
    // another box without it being closed in place of the first.
    EXPECT_FALSE(dm().HasDialog());
    EXPECT_EQ(AudioPlayer::Instance()->CountPlayed("button"), 1);
    second = NoticeComponent::CreateAndPopYes("Second", nullptr, "Retry");
  });
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(dm().IsTopestDialog(notice->node()));
  EXPECT_FLOAT_EQ(notice->node()->localScale.x, 0.8f);  // animates
  EXPECT_EQ(notice->lbInfo->text, "Not enough diamonds");
  EXPECT_EQ(notice->lbOk->text, "OK");
  EXPECT_TRUE(notice->ndYesParent->activeSelf());
  EXPECT_FALSE(notice->ndYesNoParent->activeSelf());
  EXPECT_TRUE(notice->ndClose->activeSelf());
  // The Yes button sits under the inactive yes/no group, so the click finds nothing to press and
  // reports false.
  EXPECT_FALSE(rt::InputScript::Click("OnYesClicked"));

  e().Advance(0.3);
  ASSERT_TRUE(rt::InputScript::Click("OnOkClicked"));
  EXPECT_TRUE(ran);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->lbOk->text, "Retry");
  EXPECT_EQ(dm().dialogStack(), (std::vector<rt::Node*>{second->node()}));
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(poped, 2);
}

TEST_F(DialogManagerTest, NoticeButtonsRunTheirCallbacks) {
  struct Case {
    bool twoButtons;
    const char* button;
    int ok, no;
  };
  // Closing a one-button box with ndClose counts as OK. The two-button box hides ndClose, so there
  // the player has to choose.
  std::vector<Case> cases = {
      {true, "OnYesClicked", 1, 0},
      {true, "OnNoClicked", 0, 1},
      {false, "OnOkClicked", 1, 0},
      {false, "ndClose", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    int ok = 0, no = 0;
    AudioPlayer::Instance()->ClearPlayed();
    NoticeComponent* n = c.twoButtons ? NoticeComponent::CreateAndPopYesNo(
                                            "Skip this level?", "Skip", "Later", [&] { ++ok; }, [&] { ++no; })
                                      : NoticeComponent::CreateAndPopYes("Saved", [&] { ++ok; });
    ASSERT_NE(n, nullptr);
    if (c.twoButtons) {
      EXPECT_EQ(n->lbYes->text, "Skip");
      EXPECT_EQ(n->lbNo->text, "Later");
      EXPECT_FALSE(n->ndYesParent->activeSelf());
      EXPECT_FALSE(rt::InputScript::Click("ndClose"));
    }
    // Fetched before the click so that the second press goes straight to the button instead of
    // through a lookup by name.
    rt::UIButton* held = n->node()->FindDeep(c.button)->GetComponent<rt::UIButton>();
    ASSERT_TRUE(rt::InputScript::Click(c.button));
    // A second tap landing in the same frame finds the box already closed.
    held->Press();
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(no, c.no);
    // One sound for two presses: the late tap is dropped before the sound as well as before the
    // callback.
    EXPECT_EQ(AudioPlayer::Instance()->CountPlayed("button"), 1);
    EXPECT_FALSE(dm().HasDialog());
    // Lets one frame of about 1/60 s pass between rows, so the closed box's frame is over before
    // the next opens.
    e().Step(16667);
  }
}

TEST_F(DialogManagerTest, ShowLoadingKeepsAtMostOne) {
  Utils* utils = Utils::Instance();
  utils->HideLoading();  // none shown: nothing
  EXPECT_EQ(closed, 0);

  utils->ShowLoading();
  utils->ShowLoading();
  ASSERT_EQ(dm().dialogStack().size(), 1u);
  rt::Node* view = dm().dialogStack()[0];
  EXPECT_NE(view->GetComponent<LoadingComponent>(), nullptr);
  EXPECT_FLOAT_EQ(view->localScale.x, 1.0f);  // no open animation
  EXPECT_EQ(OverlayColor(), DialogManager::layerNormalColor);
  EXPECT_EQ(poped, 1);

  utils->HideLoading();
  utils->HideLoading();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(dm().HasDialog());

  // Closed by a scene teardown instead: the next ShowLoading shows a fresh one.
  utils->ShowLoading();
  // This closes the view without going through Utils, so ShowLoading must notice that its earlier
  // view is gone rather than count it as still shown.
  dm().CloseAll();
  utils->ShowLoading();
  EXPECT_TRUE(dm().HasDialog());
  // Creating the view directly bypasses the limit of one: it stacks on top of the view that
  // ShowLoading has just opened.
  LoadingComponent* direct = LoadingComponent::CreateAndPop();
  ASSERT_NE(direct, nullptr);
  EXPECT_FLOAT_EQ(direct->node()->localScale.x, 1.0f);
  EXPECT_TRUE(dm().IsTopestDialog(direct->node()));
}

TEST_F(DialogManagerTest, ToastShowsOverDialogsThenGoesAndRunsEnd) {
  dm().Popup(Dialog("Open"));
  rt::NodeRef ref;
  int ends = 0;
  TipsComponent* tips = TipsComponent::CreateAndPop("No Stakes!", [&] {
    ++ends;
    EXPECT_FALSE(ref) << "end runs after the toast is gone";
  });
  ASSERT_NE(tips, nullptr);
  // Set after creation, yet in time for the end callback, which captures it by reference and runs
  // only when the toast's time is up.
  ref = tips->node()->Ref();
  EXPECT_EQ(tips->node()->parent(), canvas());
  EXPECT_EQ(Layers().back(), tips->node()->name);
  EXPECT_EQ(tips->lbTips->text, "No Stakes!");
  // Not a dialog: the stack and the dialog events are untouched.
  EXPECT_EQ(dm().dialogStack().size(), 1u);
  EXPECT_EQ(poped, 1);

  e().Advance(0.5);
  EXPECT_FLOAT_EQ(tips->node()->GetComponent<rt::CanvasGroup>()->alpha, 1.0f);
  EXPECT_FLOAT_EQ(tips->node()->localScale.x, 1.0f);
  // Half a second has already passed, so this stops 0.02 s before the toast's end; the 0.04 s step
  // after it lands 0.02 s past the end.
  e().Advance(TipsComponent::kShowSeconds + TipsComponent::kFadeSeconds - 0.5 - 0.02);
  EXPECT_TRUE(ref);
  EXPECT_EQ(ends, 0);
  e().Advance(0.04);
  EXPECT_FALSE(ref);
  EXPECT_EQ(ends, 1);
  // A further second shows that the end callback does not run again.
  e().Advance(1);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(closed, 0);
}

}  // namespace
