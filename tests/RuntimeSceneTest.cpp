#include <gtest/gtest.h>

#include "runtime/Engine.h"
#include "runtime/EventSystem.h"
#include "runtime/InputScript.h"
#include "runtime/PersistentSingleton.h"
#include "runtime/UIBuild.h"

namespace {

struct Counter : rt::Component {
  static inline int awakes = 0, starts = 0, updates = 0, destroys = 0;
  void Awake() override { ++awakes; }
  void Start() override { ++starts; }
  void Update(float) override { ++updates; }
  void OnDestroy() override { ++destroys; }
};

class TestMan : public PersistentSingleton<TestMan> {
 public:
  static inline int inits = 0;
  int value = 0;
  void SingletonInit() override { ++inits; }
};

void BuildA() {
  rt::Node* root = rt::Engine::Get().CreateNode("RootA");
  root->AddChild("child")->AddChild("leaf")->AddComponent<Counter>();
}

void BuildWithCopy() {
  rt::Engine::Get().CreateNode("RootB");
  rt::Engine::Get().CreateNode("Managers")->AddComponent<TestMan>();
}

TEST(RuntimeScene, LoadingDestroysTheSceneAndKeepsSurvivors) {
  rt::Engine& e = rt::Engine::Create(rt::EngineOptions{});
  Counter::awakes = Counter::starts = Counter::updates = Counter::destroys = 0;
  e.RegisterScene("A", BuildA);
  e.RegisterScene("B", [] { rt::Engine::Get().CreateNode("RootB"); });
  e.LoadScene("A");
  rt::Node* keeper = e.CreateNode("Keeper");
  keeper->AddComponent<Counter>();
  e.DontDestroyOnLoad(keeper);
  ASSERT_NE(e.Find("RootA/child/leaf"), nullptr);
  e.Step(16667);
  EXPECT_EQ(Counter::awakes, 2);
  EXPECT_EQ(Counter::starts, 2);
  EXPECT_EQ(Counter::updates, 2);

  rt::NodeRef leaf = e.Find("RootA/child/leaf")->Ref();
  e.LoadScene("B");
  EXPECT_EQ(e.activeScene(), "B");
  EXPECT_FALSE(leaf);
  EXPECT_EQ(e.Find("RootA"), nullptr);
  EXPECT_NE(e.Find("RootB"), nullptr);
  EXPECT_EQ(e.Find("Keeper"), keeper);
  EXPECT_EQ(Counter::destroys, 1);

  // Asked for during a frame, the load happens at the end of that frame.
  rt::Delay(0.01, [] { rt::Engine::Get().LoadScene("A"); });
  e.Step(20000);
  EXPECT_EQ(e.activeScene(), "A");
  EXPECT_NE(e.Find("RootA"), nullptr);
  rt::Engine::Shutdown();
}

TEST(RuntimeScene, SingletonKeepsOneInstanceAcrossScenes) {
  rt::Engine& e = rt::Engine::Create(rt::EngineOptions{});
  TestMan::inits = 0;
  e.RegisterScene("Plain", [] { rt::Engine::Get().CreateNode("RootA"); });
  e.RegisterScene("WithCopy", BuildWithCopy);
  e.LoadScene("Plain");

  // Two accesses in a row: one instance, created once.
  TestMan* first = TestMan::Instance();
  EXPECT_EQ(TestMan::Instance(), first);
  EXPECT_EQ(TestMan::inits, 1);
  EXPECT_TRUE(first->node()->hidden);
  first->value = 42;

  // A scene carrying its own copy: the copy is destroyed at once, the first keeps its state.
  e.LoadScene("WithCopy");
  EXPECT_EQ(TestMan::Instance(), first);
  EXPECT_EQ(TestMan::Instance()->value, 42);
  EXPECT_EQ(TestMan::inits, 1);
  EXPECT_EQ(e.Find("Managers"), nullptr);  // the copy took its node with it

  // Reached first from a scene that is then unloaded: still there with its state.
  e.LoadScene("Plain");
  EXPECT_EQ(TestMan::Instance(), first);
  EXPECT_EQ(first->value, 42);
  rt::Engine::Shutdown();
}

TEST(RuntimeScene, ButtonsClickThroughTouchesAndScripts) {
  rt::EngineOptions o;
  o.width = 360;
  o.height = 640;
  rt::Engine& e = rt::Engine::Create(o);
  int clicks = 0;
  rt::Node* canvas = rt::ui::MakeCanvas("Canvas");
  rt::ui::Button(canvas, "btnGo", "Corvale/UI", "btn_green", "Go", rt::ui::kCenter, {0, 0}, {200, 100},
                 [&] { ++clicks; });
  rt::UIButton* off = rt::ui::Button(canvas, "btnOff", "Corvale/UI", "btn_grey", "", rt::ui::kCenter, {0, 300},
                                     {200, 100}, [&] { clicks += 100; });
  off->interactable = false;
  e.Step(16667);

  // The canvas is 720x1280 units on a 360x640 screen: the button's centre is the screen's centre.
  rt::Vec2 centre{180, 320};
  EXPECT_NE(rt::EventSystem::Raycast(centre), nullptr);
  EXPECT_EQ(rt::EventSystem::Raycast({5, 5}), nullptr);
  e.input().PointerDown(0, centre);
  e.Step(16667);
  EXPECT_TRUE(rt::EventSystem::IsPointerOverUI(0));
  e.input().PointerUp(0, centre);
  e.Step(16667);
  EXPECT_EQ(clicks, 1);

  // Released off the button: no click.
  e.input().PointerDown(0, centre);
  e.Step(16667);
  e.input().PointerMove(0, {5, 5});
  e.input().PointerUp(0, {5, 5});
  e.Step(16667);
  EXPECT_EQ(clicks, 1);

  auto r = rt::InputScript::Run({"click btnGo", "wait 0.5", "click btnOff"});
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.message.find("btnOff"), std::string::npos);
  EXPECT_EQ(rt::InputScript::Run({"jump 3"}).exitCode, 2);
  rt::Engine::Shutdown();
}

}  // namespace
