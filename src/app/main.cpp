/*
 * Turns the command line into one run of the game and an exit code. Run parses the flags, answers
 * those that need no engine, then opens the log and the store, picks a backend and creates the
 * engine. After that it runs a levels command, writes a contact sheet, or starts the game for a
 * script, a screenshot or the window loop. The data directory has to be set before the log and the
 * store are opened, because both take their paths from it.
 */
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "CorvaleVersion.h"
#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "runtime/Engine.h"
#include "runtime/Http.h"
#include "runtime/InputScript.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Random.h"
#include "runtime/Renderer.h"
#include "runtime/Storage.h"
#include "runtime/UITransform.h"
#include "runtime/Window.h"
#include "services/AppConstant.h"

namespace {

int RunWindow() {
  rt::Engine& e = rt::Engine::Get();
  Uint64 last = SDL_GetPerformanceCounter();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  // The clock is read before the step, so the next dt also covers the time spent in Step and in
  // the delay. A frame starting 16.7 ms after the previous one passes about 16700 microseconds,
  // while a 2 second stall passes 50000.
  while (e.PumpEvents()) {
    Uint64 now = SDL_GetPerformanceCounter();
    // Long stalls (a dragged window) are not replayed as one huge frame.
    int64_t dt = std::min<int64_t>(static_cast<int64_t>((now - last) / freq * 1e6), 50000);
    last = now;
    e.Step(dt);
    // Without vsync (a virtual display) keep to about 60 frames a second.
    double spent = (SDL_GetPerformanceCounter() - now) / freq;
    // The cast drops the fraction: a frame that took 4 ms leaves 12.67 ms and asks for a delay of
    // 12.
    if (spent < 1.0 / 60) SDL_Delay(static_cast<Uint32>((1.0 / 60 - spent) * 1000));
  }
  return 0;
}

// Shuts the engine down and closes the store on every way out, an exception's included, while
// everything the engine's nodes reach is still there.
struct Session {
  Session() = default;
  // A copy's destructor would shut the engine down and close the store a second time.
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() {
    rt::Engine::Shutdown();
    rt::Storage::Close();
  }
};

int Run(int argc, char** argv) {
  CommandLine cl;
  std::string error;
  if (!cl.Parse(argc, argv, &error)) {
    std::fprintf(stderr, "corvale-game: %s (--help lists the flags)\n", error.c_str());
    return 2;
  }
  if (cl.help) {
    std::fputs(CommandLine::Usage(), stdout);
    return 0;
  }
  if (cl.version) {
    std::printf("corvale %s\n", CORVALE_VERSION);
    return 0;
  }
  if (!GameApp::CheckAssets(&error)) {
    std::fprintf(stderr, "corvale-game: %s\n", error.c_str());
    return 1;
  }
  // Created after the early exits, so help, version and a failed asset check never reach the
  // shutdown calls, and before the store is opened, so each later return closes it.
  Session session;
  if (!cl.dataDir.empty()) rt::Paths::SetDataDir(cl.dataDir);
  rt::SetLogFile((rt::Paths::DataDir() / "corvale.log").string());
  rt::LogInfo("assets " + rt::Paths::AssetsDir().string());
  rt::Storage::Open((rt::Paths::DataDir() / "prefs.sqlite").string());
  if (cl.seed) rt::Random::Seed(*cl.seed);
  if (!cl.serverUrl.empty()) {
    AppConstant::ServerUrlOverride = cl.serverUrl;
    AppConstant::ServerPortOverride = cl.serverPort;
  }

  std::vector<std::string> script;
  if (!cl.inputFile.empty()) {
    auto lines = rt::InputScript::ReadLines(cl.inputFile, &error);
    if (!lines) {
      std::fprintf(stderr, "corvale-game: %s\n", error.c_str());
      return 2;
    }
    script = *lines;
  }
  // A script line counts as soon as it holds the text "shot" anywhere. The result decides whether
  // a headless run gets the software renderer or none.
  bool wantsPictures = !cl.screenshot.empty() || !cl.sheet.empty() ||
                       std::any_of(script.begin(), script.end(),
                                   [](const std::string& l) { return l.find("shot") != std::string::npos; });
  bool headless = cl.headless || cl.levels || !cl.sheet.empty();
  if (!headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    std::fprintf(stderr,
                 "corvale-game: there is no display to open a window on.\n"
                 "  run it under a virtual display: xvfb-run ./corvale play\n"
                 "  or take a headless screenshot: ./corvale shot FILE\n");
    return 1;
  }
  rt::EngineOptions opt;
  opt.backend = headless ? (wantsPictures ? rt::Backend::Software : rt::Backend::None) : rt::Backend::Window;
  // The size asked for, else the window as the player left it, else the default.
  opt.width = cl.width;
  opt.height = cl.height;
  if (!cl.width && !cl.levels && cl.sheet.empty())
    if (auto placed = rt::WindowMemory::Load()) {
      opt.width = placed->width;
      opt.height = placed->height;
      opt.x = placed->x;
      opt.y = placed->y;
      opt.fullscreen = placed->fullscreen;
    }
  opt.rememberWindow = !cl.levels && cl.sheet.empty();
  // The game keeps its portrait shape in a wider window.
  opt.widestShape = rt::UILayout::kReferenceWidth / rt::UILayout::kReferenceHeight;
  rt::Engine& engine = rt::Engine::Create(opt);
  // A run with Backend::None goes on without a renderer; for the other backends a missing one ends
  // the run.
  if (opt.backend != rt::Backend::None && !engine.renderer()) return 1;
  engine.frameHooks.push_back([] { rt::Http::Poll(); });

  GameApp::Options go;
  go.scene = cl.scene;
  go.level = cl.level;
  // Both commands return before GameApp::Start, so the scene and level options are not used for
  // them.
  if (cl.levels) return GameApp::RunLevelsCommand(cl.levelsArgs);
  if (!cl.sheet.empty()) return GameApp::WriteContactSheet(cl.sheet);
  if (!GameApp::Start(go)) return 1;

  int code = 0;
  if (!script.empty()) {
    auto result = rt::InputScript::Run(script);
    if (!result.message.empty() && result.exitCode != 0)
      std::fprintf(stderr, "corvale-game: %s\n", result.message.c_str());
    // A script's non-zero code becomes the exit code of the run and also skips the screenshot
    // below.
    code = result.exitCode;
  } else if (headless || !cl.screenshot.empty()) {
    engine.Advance(GameApp::SettleSeconds(go));  // let the first scene settle
  }
  if (!cl.screenshot.empty() && code == 0) {
    if (!engine.renderer() || !engine.renderer()->SavePng(engine, cl.screenshot)) code = 1;
  }
  // Only an interactive run enters the loop. A script or a screenshot ends the program when it is
  // done, even with a window open.
  if (!headless && script.empty() && cl.screenshot.empty()) code = RunWindow();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  // Catching here makes sure the stack unwinds and ~Session runs; without a handler C++ may
  // terminate without calling destructors.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvale-game: stopped by an unexpected error: %s\n", e.what());
    return 1;
  }
}
