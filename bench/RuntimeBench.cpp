/*
 * Times the runtime under three loads: drawn frames of sprites and texts, timed callbacks, and
 * move tweens. Each benchmark creates the shared engine, builds its content, loops over steps and
 * shuts the engine down, so the next one starts from a new engine. The main function at the end
 * runs every benchmark registered in the program, so no other linked file may define one.
 */
#include <benchmark/benchmark.h>

#include "runtime/Engine.h"
#include "runtime/Renderer.h"
#include "runtime/SpriteRenderer.h"
#include "runtime/Tween.h"
#include "runtime/UIBuild.h"

namespace {

// One headless frame (update and software drawing) of 500 sprites and 50 UI texts.
void BM_HeadlessFrame500Sprites50Texts(benchmark::State& state) {
  rt::EngineOptions o;
  o.backend = rt::Backend::Software;
  rt::Engine& e = rt::Engine::Create(o);
  rt::ui::MakeCamera("Main Camera", rt::Color::Rgb(120, 190, 110));
  rt::Node* board = e.CreateNode("board");
  for (int i = 0; i < 500; ++i) {
    rt::Node* n = e.CreateNode("s" + std::to_string(i), board);
    // Fills rows of 24 sprites, 0.3 apart. Sprite 499 is in row 20, column 19, at about (2.3,
    // 2.0).
    n->localPosition = {-3.4f + (i % 24) * 0.3f, -4.0f + (i / 24) * 0.3f, 0};
    auto* sr = n->AddComponent<rt::SpriteRenderer>();
    sr->SetSprite("Corvale/SquareUI", i % 2 ? "element_wood" : "element_grass");
    sr->sortingOrder = -(i / 24) * 3;
  }
  rt::Node* canvas = rt::ui::MakeCanvas("Canvas");
  for (int i = 0; i < 50; ++i)
    rt::ui::Text(canvas, "t" + std::to_string(i), "Level " + std::to_string(i + 1), 30, rt::Color::Rgb(255, 255, 255),
                 rt::ui::kTopLeft, {80.0f + (i % 5) * 140, -40.0f - (i / 5) * 60}, {130, 50});
  // One step before the clock starts takes the set-up work out of the first measured frame.
  e.Step(16667);
  for (auto _ : state) {
    e.Step(16667);
    e.renderer()->DrawFrame(e);
  }
  rt::Engine::Shutdown();
}
BENCHMARK(BM_HeadlessFrame500Sprites50Texts)->Unit(benchmark::kMillisecond);

// Scheduling 10,000 timed callbacks and running them all through one advance.
void BM_Timers10000(benchmark::State& state) {
  rt::Engine::Create(rt::EngineOptions{});
  rt::Engine& e = rt::Engine::Get();
  int fired = 0;
  for (auto _ : state) {
    // Delays run from 0 to 0.499 s, and the single step of 0.6 s passes them all, so no callback
    // is left over for the next iteration.
    for (int i = 0; i < 10000; ++i) rt::Delay(0.001 * (i % 500), [&fired] { ++fired; });
    e.Step(600000);
  }
  benchmark::DoNotOptimize(fired);
  rt::Engine::Shutdown();
}
BENCHMARK(BM_Timers10000)->Unit(benchmark::kMillisecond);

// Starting 10,000 move tweens and running them to their end in 60 fps frames.
void BM_Tweens10000(benchmark::State& state) {
  rt::Engine::Create(rt::EngineOptions{});
  rt::Engine& e = rt::Engine::Get();
  std::vector<rt::Node*> nodes;
  for (int i = 0; i < 10000; ++i) nodes.push_back(e.CreateNode("n"));
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) rt::DoLocalMove(nodes[i], {1.0f * (i % 7), 2, 0}, 0.1);
    // Seven frames make 116,669 microseconds, past the 0.1 s of the tweens. Six would make
    // 100,002, only just enough.
    for (int f = 0; f < 7; ++f) e.Step(16667);
  }
  rt::Engine::Shutdown();
}
BENCHMARK(BM_Tweens10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
