#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/Input.h"
#include "runtime/Node.h"
#include "runtime/Scheduler.h"
#include "runtime/SideFill.h"
#include "runtime/Window.h"

namespace rt {

class Renderer;
class TweenManager;

enum class Backend { Window, Software, None };

struct EngineOptions {
  Backend backend = Backend::None;
  // Window size in window units, or headless frame size in pixels; 0 x 0 opens a window of
  // kDefaultWindow scaled to the display (headless: kDefaultFrame).
  int width = 720;
  int height = 1280;
  // Window backend: where it opens (WindowPlacement::kSystemPlaced: where the system puts it).
  int x = WindowPlacement::kSystemPlaced;
  int y = WindowPlacement::kSystemPlaced;
  bool fullscreen = false;
  // A window wider than this shape (width / height) shows the game in a centred column of it
  // with the sides filled; 0: the game fills any window.
  float widestShape = 0;
  // The player's changes to the window are stored for the next run (WindowMemory).
  bool rememberWindow = false;
  // Headless: the display a full-screen frame fills.
  int displayWidth = 1920;
  int displayHeight = 1080;
  std::string title = "Corvale";
  int64_t startWallMillis = 1798000000000;  // headless wall clock at game time 0

  static constexpr int kDefaultWindow[2] = {450, 800};
  static constexpr int kDefaultFrame[2] = {720, 1280};
};

using SceneBuilder = std::function<void()>;

// The world: scene roots, nodes that survive scene loads, the game clock, the frame loop.
class Engine {
 public:
  // Creates the one engine (replacing any earlier one); Get() makes a headless one on demand.
  // Shutdown destroys every node and then the engine; an engine left at exit is shut down then.
  static Engine& Create(const EngineOptions& options);
  static Engine& Get();
  static bool Exists();
  static void Shutdown();

  explicit Engine(const EngineOptions& options);
  ~Engine();

  const EngineOptions& options() const { return options_; }
  Backend backend() const { return options_.backend; }

  // Nodes. A node created without a parent is a root of the current scene.
  Node* CreateNode(std::string name, Node* parent = nullptr);
  void Destroy(Node* node);
  void Destroy(Component* component);
  void DontDestroyOnLoad(Node* node);
  // Finds a root by name, or a path "Root/child/grandchild", in the scene and then the survivors.
  Node* Find(std::string_view path) const;
  void VisitAll(const std::function<void(Node&)>& fn) const;
  template <typename T>
  T* FindObjectOfType() const {
    T* found = nullptr;
    VisitAll([&](Node& n) {
      if (!found && !n.destroyed())
        if (auto* t = n.GetComponent<T>()) found = t;
    });
    return found;
  }
  const std::vector<std::unique_ptr<Node>>& sceneRoots() const { return sceneRoots_; }
  const std::vector<std::unique_ptr<Node>>& survivorRoots() const { return survivorRoots_; }

  // Scenes by name. Loading destroys the scene's nodes (not the survivors) and builds the new one;
  // asked for during a frame it happens at the end of that frame.
  void RegisterScene(const std::string& name, SceneBuilder builder);
  bool HasScene(const std::string& name) const { return scenes_.count(name) > 0; }
  void LoadScene(const std::string& name);
  const std::string& activeScene() const { return activeScene_; }
  // Called after each scene load with the scene's name.
  std::function<void(const std::string&)> onSceneLoaded;

  // Time.
  int64_t NowMicros() const { return now_; }
  double NowSeconds() const { return now_ / 1e6; }
  int64_t WallMillis() const;
  Scheduler& scheduler() { return scheduler_; }
  TweenManager& tweens() { return *tweens_; }
  Input& input() { return input_; }
  Renderer* renderer() { return renderer_.get(); }

  // The game's screen in pixels: the part of the window (or headless frame) it shows. Touches,
  // the canvas and the camera all measure from its top-left corner.
  int ScreenWidth() const { return view_.w; }
  int ScreenHeight() const { return view_.h; }
  // The whole window (or frame) in pixels, and where the game's screen is in it.
  int WindowWidth() const { return windowW_; }
  int WindowHeight() const { return windowH_; }
  const PixelRect& view() const { return view_; }
  Vec2 WindowToScreen(Vec2 windowPixels) const { return {windowPixels.x - view_.x, windowPixels.y - view_.y}; }
  // The window's (or frame's) size in pixels changed.
  void SetScreenSize(int w, int h);
  // What fills the window beside the game's screen.
  SideFill sideFill;
  Window& window() { return *window_; }

  // One frame of dtMicros: time advances (timers and tweens at their own instants), components
  // start and update, pending scene loads happen, then the frame is drawn.
  void Step(int64_t dtMicros);
  // Steps frames of frameMicros until the game clock has moved by `seconds`.
  void Advance(double seconds, int64_t frameMicros = 16667);
  // Window backend: pumps events into the input and reports a quit request.
  bool PumpEvents();
  bool quitRequested() const { return quit_; }
  void RequestQuit() { quit_ = true; }
  // Called every frame before components update (HTTP polling, bridge messages).
  std::vector<std::function<void()>> frameHooks;

  // Pause and focus, from the window backend or a script.
  std::function<void(bool paused)> onApplicationPause;

 private:
  void DoLoadScene(std::string name);
  void StartAndUpdate(float dt);
  void FreeGraveyard();
  // Destroys every node, the engine staying whole and usable meanwhile; once.
  void Teardown();

  EngineOptions options_;
  std::vector<std::unique_ptr<Node>> sceneRoots_;
  std::vector<std::unique_ptr<Node>> survivorRoots_;
  std::vector<std::unique_ptr<Node>> graveyard_;
  std::map<std::string, SceneBuilder> scenes_;
  std::string activeScene_;
  std::string pendingScene_;
  bool inFrame_ = false;
  bool quit_ = false;
  bool tornDown_ = false;
  int64_t now_ = 0;
  // The component lists of the frames in progress, by depth, kept for the next frames.
  std::vector<std::vector<Component*>> updateLists_;
  size_t updateDepth_ = 0;
  int windowW_ = 720, windowH_ = 1280;
  PixelRect view_{0, 0, 720, 1280};
  std::unique_ptr<Window> window_;
  Scheduler scheduler_;
  std::unique_ptr<TweenManager> tweens_;
  Input input_;
  std::unique_ptr<Renderer> renderer_;

  friend class Node;
};

// Shorthands on the current engine.
inline Engine& World() { return Engine::Get(); }

// Runs fn after `seconds` of game time; skipped when `owner` has been destroyed by then.
TimerId Delay(double seconds, std::function<void()> fn, Node* owner = nullptr);
void CancelTimer(TimerId id);
int64_t SecondsToMicros(double seconds);

// A timed sequence: "wait 0.4 s, do this, wait 0.3 s, do that".
class Sequence {
 public:
  Sequence& Wait(double seconds);
  Sequence& Then(std::function<void()> fn);
  void Start(Node* owner = nullptr);

 private:
  struct StepItem {
    double wait = 0;
    std::function<void()> fn;
  };
  std::vector<StepItem> steps_;
};

}  // namespace rt
