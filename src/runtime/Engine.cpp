/*
 * Owns the one global engine and carries its nodes from creation through frames and scene loads to
 * teardown. Step runs a frame in a fixed order: UI events, hooks, background results, timers,
 * tweens, component starts and updates, a pending scene load, freeing, drawing. A destroyed node
 * is first marked and parked in graveyard_, and its memory goes only when FreeGraveyard or
 * Teardown runs. Delay and Sequence put work on the same scheduler, so they follow game time and
 * not real time.
 */
#include "runtime/Engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "runtime/Background.h"
#include "runtime/EventSystem.h"
#include "runtime/Log.h"
#include "runtime/Renderer.h"
#include "runtime/Tween.h"

namespace rt {
namespace {
std::unique_ptr<Engine> g_engine;
}

Engine& Engine::Create(const EngineOptions& options) {
  Shutdown();
  // An engine still there at exit is torn down before the other statics go.
  static const bool atExit = std::atexit([] { Shutdown(); }) == 0;
  (void)atExit;
  // The renderer takes a finished engine, so it is attached in a second step; until then renderer_
  // is null, which Step and PumpEvents check for.
  g_engine = std::make_unique<Engine>(options);
  g_engine->renderer_ = Renderer::Create(*g_engine);
  return *g_engine;
}

Engine& Engine::Get() {
  if (!g_engine) Create(EngineOptions{});
  return *g_engine;
}

// Asks without creating; Get would start a new headless engine, even after Shutdown.
bool Engine::Exists() { return g_engine != nullptr; }

void Engine::Shutdown() {
  if (!g_engine) return;
  g_engine->window_->Flush();
  // The engine stays reachable while components tear down.
  g_engine->Teardown();
  // The presses live in a static map that outlasts the engine; a finger still down would otherwise
  // carry its node references into the next one.
  EventSystem::Reset();
  g_engine.reset();
}

void Engine::Teardown() {
  if (tornDown_) return;
  // Set before any node goes, so that a LoadScene from a dying component is refused and the
  // destructor's own call finds nothing left to do.
  tornDown_ = true;
  Background::CancelAll();
  // Nodes go in rounds: what a component makes or destroys while it goes finds the engine whole,
  // and lands in the next round.
  constexpr int kMaxRounds = 64;
  for (int round = 0; !sceneRoots_.empty() || !survivorRoots_.empty() || !graveyard_.empty(); ++round) {
    if (round == kMaxRounds) {
      // Components that keep making nodes as they go: leave those to the process's end.
      LogError("engine: nodes are still being made while the engine shuts down; leaving them");
      for (auto* list : {&sceneRoots_, &survivorRoots_, &graveyard_}) {
        // Released without deleting: running these destructors could make yet more nodes, and the
        // loop would not end.
        for (auto& n : *list) (void)n.release();
        list->clear();
      }
      break;
    }
    // Repeated in each round because dying components can start new tweens and timers; the calls
    // after the loop catch those from the last round.
    tweens_->KillAll();
    scheduler_.Clear();
    std::vector<std::unique_ptr<Node>> dying;
    for (auto* list : {&sceneRoots_, &survivorRoots_, &graveyard_}) {
      for (auto& n : *list) dying.push_back(std::move(n));
      list->clear();
    }
    // Every root is marked before the first is freed. Nodes from the graveyard were marked by
    // Destroy already, so MarkDestroyed has to bear a second call.
    for (auto& n : dying) n->MarkDestroyed();
    dying.clear();
  }
  tweens_->KillAll();
  scheduler_.Clear();
}

namespace {
WindowPlacement StartPlacement(const EngineOptions& o) {
  WindowPlacement p;
  p.x = o.x;
  p.y = o.y;
  p.width = o.width;
  p.height = o.height;
  // One missing side discards both: a Window request of 900 x 0 opens at 450 x 800, not 900 wide.
  if (p.width <= 0 || p.height <= 0) {
    bool window = o.backend == Backend::Window;
    p.width = window ? EngineOptions::kDefaultWindow[0] : EngineOptions::kDefaultFrame[0];
    p.height = window ? EngineOptions::kDefaultWindow[1] : EngineOptions::kDefaultFrame[1];
  }
  p.fullscreen = o.fullscreen && o.backend != Backend::Window;  // a window goes full screen once open
  return p;
}
}  // namespace

Engine::Engine(const EngineOptions& options) : options_(options), tweens_(std::make_unique<TweenManager>()) {
  window_ = std::make_unique<Window>(*this, StartPlacement(options_), options_.rememberWindow, options_.displayWidth,
                                     options_.displayHeight);
  // The size is read back from the placement the Window settled on, not from options_.
  const WindowPlacement& p = window_->placement();
  SetScreenSize(p.fullscreen ? options_.displayWidth : p.width, p.fullscreen ? options_.displayHeight : p.height);
}

// Reached without Shutdown (an engine that was never shut down): the nodes go while every member
// is still there.
Engine::~Engine() { Teardown(); }

Node* Engine::CreateNode(std::string name, Node* parent) {
  if (parent) return parent->AddChild(std::move(name));
  sceneRoots_.push_back(std::make_unique<Node>(std::move(name)));
  return sceneRoots_.back().get();
}

void Engine::Destroy(Node* node) {
  if (!node || node->destroyed()) return;
  node->MarkDestroyed();
  std::unique_ptr<Node> owned;
  if (node->parent()) {
    owned = node->parent()->DetachChild(node);
  } else {
    for (auto* list : {&sceneRoots_, &survivorRoots_}) {
      auto it = std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == node; });
      if (it != list->end()) {
        owned = std::move(*it);
        list->erase(it);
        break;
      }
    }
  }
  // Empty when no list holds the node, as while DoLoadScene or Teardown has moved the roots out;
  // whoever holds them then frees it.
  if (owned) graveyard_.push_back(std::move(owned));
}

void Engine::Destroy(Component* component) {
  if (component && component->node()) component->node()->RemoveComponent(component);
}

// Survival belongs to whole trees: passing a grandchild keeps its root and everything under that
// root.
void Engine::DontDestroyOnLoad(Node* node) {
  if (!node || node->destroyed()) return;
  Node* root = node;
  while (root->parent()) root = root->parent();
  if (root->surviveLoad_) return;
  root->surviveLoad_ = true;
  auto it = std::find_if(sceneRoots_.begin(), sceneRoots_.end(), [&](auto& p) { return p.get() == root; });
  if (it != sceneRoots_.end()) {
    survivorRoots_.push_back(std::move(*it));
    sceneRoots_.erase(it);
  }
}

// For "A/B/C" the head is "A" and the root gets "B/C". Several roots may share a name: when the
// rest of the path fails under one, the search goes on with the next.
Node* Engine::Find(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (auto* list : {&sceneRoots_, &survivorRoots_})
    for (auto& n : *list) {
      if (n->destroyed() || n->name != head) continue;
      if (slash == std::string_view::npos) return n.get();
      if (Node* found = n->Find(path.substr(slash + 1))) return found;
    }
  return nullptr;
}

// Walks by index because fn may create roots: that can move the vector's storage, which would
// break iterators, while the nodes stay where they are. A root added to the list being walked is
// visited too.
void Engine::VisitAll(const std::function<void(Node&)>& fn) const {
  for (auto* list : {&sceneRoots_, &survivorRoots_})
    for (size_t i = 0; i < list->size(); ++i) (*list)[i]->Visit(fn);
}

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) { scenes_[name] = std::move(builder); }

void Engine::LoadScene(const std::string& name) {
  if (tornDown_) return;
  if (!scenes_.count(name)) {
    LogError("no scene named \"" + name + "\"; staying in \"" + activeScene_ + "\"");
    return;
  }
  if (inFrame_) {
    // Only the last request of a frame counts; each one overwrites the name before it.
    pendingScene_ = name;
    return;
  }
  DoLoadScene(name);
}

// The name is taken by value because Step passes pendingScene_ itself, which the first line
// clears.
void Engine::DoLoadScene(std::string name) {
  pendingScene_.clear();
  // The old roots leave the list before the builder runs, so the builder fills an empty scene.
  // They are freed by the next FreeGraveyard, which after a load outside a frame means during the
  // next Step.
  auto old = std::move(sceneRoots_);
  sceneRoots_.clear();
  for (auto& n : old) n->MarkDestroyed();
  for (auto& n : old) graveyard_.push_back(std::move(n));
  activeScene_ = name;
  LogInfo("scene " + name);
  scenes_[name]();
  if (onSceneLoaded) onSceneLoaded(name);
}

int64_t Engine::WallMillis() const {
  if (options_.backend == Backend::Window) {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
  // Without a real window the wall clock is the game clock shifted: 2,500,000 microseconds of play
  // add 2500 ms, however fast the frames are stepped.
  return options_.startWallMillis + now_ / 1000;
}

void Engine::SetScreenSize(int w, int h) {
  windowW_ = std::max(1, w);
  windowH_ = std::max(1, h);
  view_ = ViewRect(windowW_, windowH_, options_.widestShape);
}

namespace {
// Parents come before their children, which sets the order of starts and updates. An inactive node
// hides its whole subtree.
void Collect(Node& n, std::vector<Component*>& out) {
  if (n.destroyed() || !n.activeSelf()) return;
  for (auto& c : n.components()) out.push_back(c.get());
  for (size_t i = 0; i < n.children().size(); ++i) Collect(*n.children()[i], out);
}
}  // namespace

void Engine::StartAndUpdate(float dt) {
  // A list of its own for each frame in progress (a component may step the engine again), kept
  // for the next frame at that depth.
  if (updateLists_.size() <= updateDepth_) updateLists_.emplace_back();
  // Moved out, not referenced: a nested Step may grow updateLists_ and move its elements.
  std::vector<Component*> comps = std::move(updateLists_[updateDepth_]);
  comps.clear();
  struct Depth {
    Engine& e;
    std::vector<Component*>& comps;
    Depth(Engine& engine, std::vector<Component*>& list) : e(engine), comps(list) { ++e.updateDepth_; }
    ~Depth() { e.updateLists_[--e.updateDepth_] = std::move(comps); }
  } depth(*this, comps);
  for (auto* list : {&survivorRoots_, &sceneRoots_})
    for (size_t i = 0; i < list->size(); ++i) Collect(*(*list)[i], comps);
  // Every Start comes before the first Update, so an Update can count on what the others set up.
  // The list is fixed by now: components added from here on wait for the next frame.
  for (Component* c : comps) {
    if (c->destroyed_ || !c->enabled || c->started_) continue;
    // Set before the call, so a Start that steps the engine is not entered twice.
    c->started_ = true;
    c->Start();
  }
  for (Component* c : comps) {
    // Checked again, since a Start or an earlier Update may have destroyed or disabled this one.
    // One enabled too late for the first loop waits a frame for its Start.
    if (c->destroyed_ || !c->enabled || !c->started_) continue;
    if (!c->node() || c->node()->destroyed()) continue;
    c->Update(dt);
  }
}

void Engine::FreeGraveyard() {
  // Deleting may destroy further nodes (components' destructors); loop until settled.
  while (!graveyard_.empty()) {
    // Emptied into a local first, so destructors that destroy more nodes push into a fresh list
    // and not the one being cleared.
    auto dead = std::move(graveyard_);
    graveyard_.clear();
    dead.clear();
  }
}

void Engine::Step(int64_t dtMicros) {
  inFrame_ = true;
  input_.BeginFrame();
  EventSystem::Process();
  for (size_t i = 0; i < frameHooks.size(); ++i) frameHooks[i]();
  Background::Deliver();
  const float delta = static_cast<float>(dtMicros / 1e6);
  // The clock moves here, after the UI events: a timer set by a tap counts from the previous
  // frame's time.
  scheduler_.AdvanceTo(now_ + std::max<int64_t>(0, dtMicros), now_);
  tweens_->Update(now_);
  StartAndUpdate(delta);
  // inFrame_ is still true, so a builder that asks for another scene has it queued for the next
  // frame.
  if (!pendingScene_.empty()) DoLoadScene(pendingScene_);
  inFrame_ = false;
  FreeGraveyard();
  if (renderer_) renderer_->Render(*this);
  window_->Update();
}

void Engine::Advance(double seconds, int64_t frameMicros) {
  int64_t end = now_ + SecondsToMicros(seconds);
  // At least 1 microsecond, or the loop would never end. Advance(0.05) at the default takes frames
  // of 16667, 16667 and 16666.
  frameMicros = std::max<int64_t>(1, frameMicros);
  while (now_ < end && !quit_) Step(std::min(frameMicros, end - now_));
}

bool Engine::PumpEvents() {
  if (renderer_) renderer_->PumpEvents(*this);
  return !quit_;
}

// Rounds to the nearest: 0.0166667 s gives 16667, where cutting off would give 16666.
int64_t SecondsToMicros(double seconds) { return static_cast<int64_t>(std::llround(seconds * 1e6)); }

TimerId Delay(double seconds, std::function<void()> fn, Node* owner) {
  Engine& e = Engine::Get();
  std::optional<NodeRef> ref;
  if (owner) ref = owner->Ref();
  return e.scheduler().At(e.NowMicros() + SecondsToMicros(seconds), Phase::Timer, std::move(fn), ref);
}

void CancelTimer(TimerId id) {
  // Without this check a late cancel would create an engine.
  if (Engine::Exists()) Engine::Get().scheduler().Cancel(id);
}

Sequence& Sequence::Wait(double seconds) {
  steps_.push_back({seconds, nullptr});
  return *this;
}

Sequence& Sequence::Then(std::function<void()> fn) {
  steps_.push_back({0, std::move(fn)});
  return *this;
}

namespace {
// Runs steps until it meets a wait, then hands the rest to a timer. Wait(0.4), Then(a), Wait(0.3),
// Then(b) runs a at 0.4 s and b at 0.7 s. hasOwner is separate because an empty reference alone
// can't tell "no owner" from "owner destroyed".
void RunSteps(std::shared_ptr<std::vector<std::pair<double, std::function<void()>>>> steps, size_t i, NodeRef owner,
              bool hasOwner) {
  while (i < steps->size()) {
    auto& [wait, fn] = (*steps)[i];
    if (wait > 0) {
      Node* o = hasOwner ? owner.Get() : nullptr;
      if (hasOwner && !o) return;
      Delay(
          wait, [steps, i, owner, hasOwner] { RunSteps(steps, i + 1, owner, hasOwner); }, o);
      return;
    }
    // Checked before each step, since the step before it may have destroyed the owner.
    if (hasOwner && !owner.Get()) return;
    if (fn) fn();
    ++i;
  }
}
}  // namespace

void Sequence::Start(Node* owner) {
  // A shared copy, because the timers outlive the Sequence, which may be a temporary or be started
  // again.
  auto steps = std::make_shared<std::vector<std::pair<double, std::function<void()>>>>();
  for (auto& s : steps_) steps->push_back({s.wait, s.fn});
  RunSteps(steps, 0, owner ? owner->Ref() : NodeRef{}, owner != nullptr);
}

}  // namespace rt
