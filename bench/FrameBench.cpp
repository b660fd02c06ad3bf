// Whole frames of the game (update and drawing) at 720 x 1280 on the software renderer, as a
// phone or a window without a GPU pays for them. Each runs with the renderer's caches off
// (/cached:0, every picture drawn piece by piece each frame) and on (/cached:1).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/GamePrepare.h"
#include "board/WormGameScene.h"
#include "config/ConfigMan.h"
#include "flow/CorvaleSuccessComponent.h"
#include "runtime/Engine.h"
#include "runtime/InputScript.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Random.h"
#include "runtime/Renderer.h"
#include "runtime/Storage.h"

namespace {

constexpr int64_t kFrame = 16667;

// The game as the binary starts it headless with drawing, on a scratch data folder.
class GameFrames {
 public:
  GameFrames(const GameApp::Options& start, bool cached)
      : dir_(std::filesystem::temp_directory_path() / ("corvale-frames-" + std::to_string(::getpid()))) {
    rt::SetLogToStderr(false);
    rt::Paths::SetDataDir(dir_);
    rt::Storage::Open(dir_ / "prefs.sqlite");
    rt::Random::Seed(7);
    rt::EngineOptions o;
    o.backend = rt::Backend::Software;
    o.width = 720;
    o.height = 1280;
    rt::Engine::Create(o);
    if (rt::Renderer* r = rt::Engine::Get().renderer()) r->SetCaching(cached);
    GamePrepare::_inited = false;
    ok_ = GameApp::Start(start);
  }
  ~GameFrames() {
    rt::Engine::Shutdown();
    rt::Storage::Close();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  GameFrames(const GameFrames&) = delete;
  GameFrames& operator=(const GameFrames&) = delete;

  bool Script(const std::vector<std::string>& lines) { return ok_ && rt::InputScript::Run(lines).exitCode == 0; }
  rt::Engine& engine() { return rt::Engine::Get(); }

 private:
  std::filesystem::path dir_;
  bool ok_ = false;
};

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Per-frame CPU times reported as median and 95th percentile.
class FrameTimes {
 public:
  void Add(double ms) { ms_.push_back(ms); }
  void Report(benchmark::State& state) {
    if (ms_.empty()) return;
    std::sort(ms_.begin(), ms_.end());
    auto at = [&](double q) { return ms_[std::min(ms_.size() - 1, static_cast<size_t>(q * ms_.size()))]; };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p95_ms"] = at(0.95);
    state.counters["frames"] = static_cast<double>(ms_.size());
  }

 private:
  std::vector<double> ms_;
};

// One drawn frame: the game's update, then the whole picture.
void Frame(rt::Engine& e, FrameTimes& times) {
  double t0 = ThreadCpuMs();
  e.Step(kFrame);
  e.renderer()->DrawFrame(e);
  times.Add(ThreadCpuMs() - t0);
}

// Draws level 62's solution (its points as the table has them) and presses Run.
std::vector<std::string> Play62Script() {
  std::vector<std::string> lines = {"wait 0.5"};
  if (const LevelConfig* level = ConfigMan::Instance()->GetLevelConfig(62, "a"); level && level->points)
    for (const BrickPos& p : *level->points) lines.push_back("cell " + std::to_string(p.x) + " " + std::to_string(p.y));
  lines.push_back("click btnRun");
  return lines;
}

// Level 62 played with its solution in a new world, so that the game's state (wins, prompts,
// ads) is the same each time; its board drawn once.
std::unique_ptr<GameFrames> Play62(bool cached) {
  auto game = std::make_unique<GameFrames>(GameApp::Options{"GameScene", 62}, cached);
  if (!game->Script(Play62Script())) return nullptr;
  game->engine().renderer()->DrawFrame(game->engine());
  return game;
}

// Level 62 while the stakes are hammered and the animals walk: every frame from Run to the
// result, then the level is played again.
void BM_Level62RunningFrame(benchmark::State& state) {
  const bool cached = state.range(0) != 0;
  auto game = Play62(cached);
  if (!game) return state.SkipWithError("level 62 did not start");
  FrameTimes times;
  for (auto _ : state) {
    if (WormGameScene::Instance && WormGameScene::Instance->gameStep != GameStep::Start) {
      state.PauseTiming();
      game.reset();
      if (!(game = Play62(cached))) return state.SkipWithError("level 62 did not start again");
      state.ResumeTiming();
    }
    Frame(game->engine(), times);
  }
  times.Report(state);
}
BENCHMARK(BM_Level62RunningFrame)->ArgName("cached")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3);

// The "Level Complete" dialog of level 62 from the moment it opens, through its entrance, for
// three seconds; then the level is won again in a new world (the dialog's pictures are read
// anew each time, as on the first win of a session).
void BM_ResultDialogFrame(benchmark::State& state) {
  const bool cached = state.range(0) != 0;
  std::unique_ptr<GameFrames> game;
  int64_t opened = 0;
  auto win = [&] {
    game.reset();
    if (!(game = Play62(cached))) return false;
    rt::Engine& e = game->engine();
    for (int i = 0; i < 3000 && !e.FindObjectOfType<CorvaleSuccessComponent>(); ++i) e.Step(kFrame);
    opened = e.NowMicros();
    return e.FindObjectOfType<CorvaleSuccessComponent>() != nullptr;
  };
  if (!win()) return state.SkipWithError("the success dialog did not open");
  FrameTimes times;
  for (auto _ : state) {
    if (game->engine().NowMicros() - opened > 3000000) {
      state.PauseTiming();
      if (!win()) return state.SkipWithError("the success dialog did not open again");
      state.ResumeTiming();
    }
    Frame(game->engine(), times);
  }
  times.Report(state);
}
BENCHMARK(BM_ResultDialogFrame)->ArgName("cached")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3);

// The home screen with nothing going on, as the window's frame loop runs it: drawn every frame
// (/cached:0, as before), or only when the picture changed (/cached:1; "drawn" counts those).
void BM_IdleHomeFrame(benchmark::State& state) {
  const bool cached = state.range(0) != 0;
  GameFrames game({"StartScene", 0}, cached);
  if (!game.Script({"wait 3"})) return state.SkipWithError("the home screen did not open");
  rt::Engine& e = game.engine();
  rt::Renderer* r = e.renderer();
  r->DrawFrame(e);
  FrameTimes times;
  int drawn = 0;
  for (auto _ : state) {
    double t0 = ThreadCpuMs();
    e.Step(kFrame);
    if (!cached)
      r->DrawFrame(e), ++drawn;
    else if (r->DrawFrameIfChanged(e))
      ++drawn;
    times.Add(ThreadCpuMs() - t0);
  }
  times.Report(state);
  state.counters["drawn"] = drawn;
}
BENCHMARK(BM_IdleHomeFrame)->ArgName("cached")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
