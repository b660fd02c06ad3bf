/*
 * Draws a level set's figures as a PNG with two panels, one above the other: stakes on top, then
 * search effort and difficulty on a log10 scale. Write starts an engine with the software backend,
 * hangs one full-size graphic on a canvas and saves it, which calls Draw. Both panels share the
 * same horizontal step per level, so a level stands at the same x in each.
 */
#include "board/LevelPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "runtime/Engine.h"
#include "runtime/PixelDraw.h"
#include "runtime/Renderer.h"
#include "runtime/UIBuild.h"

namespace {

using rt::Color;
using rt::PixelBox;
using rt::UIText;

constexpr int kWidth = 2400;
constexpr int kHeight = 1500;
// The panels run from y 110 to 630 and from 780 to 1300; the 200 pixels left below the second hold
// its tick labels and axis name.
constexpr float kLeft = 150, kRight = 60, kTop = 110;
constexpr float kPanelH = 520, kPanelGap = 150;
// The second legend says "last 10 levels" in plain text, so a change here needs one there.
constexpr int kMeanWindow = 10;

const Color kInk = Color::Rgb(30, 34, 40);
const Color kGrid = Color::Rgb(222, 224, 218);
const Color kMinimum = Color::Rgb(70, 130, 60);
const Color kSlack = Color::Rgb(178, 214, 160);
const Color kNodes = Color::Rgb(60, 110, 190);
const Color kDifficulty = Color::Rgb(220, 120, 40);
const Color kMean = Color::Rgb(150, 40, 30);

void Label(rt::Renderer& r, const std::string& text, float x, float y, float w, float h, float px, Color c,
           UIText::Align align = UIText::Align::Left, bool bold = false) {
  rt::PixelLabel(r, text, x, y, w, h, px, c, bold, align);
}

class PlotGraphic : public rt::UIGraphic {
 public:
  // Borrowed from the caller of Write: it must be set before the first Draw and stay alive until
  // the picture is saved.
  const std::vector<rules::LevelFigures>* figures = nullptr;

  void Draw(rt::Renderer& r, const rt::UIDrawContext&) override {
    const auto& f = *figures;
    const int n = static_cast<int>(f.size());
    PixelBox(r, 0, 0, kWidth, kHeight, Color::Rgb(250, 250, 246));
    Label(r, "Corvale levels: " + std::to_string(n) + " levels, difficulty by level", kLeft, 24, 1600, 60, 40, kInk,
          UIText::Align::Left, true);
    // An empty set gets the title alone; going on would divide by zero for the step.
    if (n == 0) return;
    const float plotW = kWidth - kLeft - kRight;
    const float step = plotW / n;
    auto xOf = [&](int i) { return kLeft + i * step; };

    // Stakes: the minimum as a bar, the slack as a band above it up to the allowance.
    int maxWood = 1;
    // Starts at 1 so that the scale never divides by zero, and takes in the minimum too, which may
    // be larger than the allowance.
    for (const auto& e : f) maxWood = std::max({maxWood, e.woodCount, e.minimum});
    const float top1 = kTop, bottom1 = kTop + kPanelH;
    // Pixel y grows downwards, so values are taken off the bottom edge: with a maximum of 5, a
    // value of 2 lies 208 pixels above 630, at 422.
    auto y1 = [&](double v) { return static_cast<float>(bottom1 - v / maxWood * kPanelH); };
    Axes(r, top1, bottom1, n, step, "stakes");
    for (int v = 0; v <= maxWood; ++v) {
      PixelBox(r, kLeft, y1(v), plotW, 1, kGrid);
      Label(r, std::to_string(v), kLeft - 60, y1(v) - 14, 44, 28, 22, kInk, UIText::Align::Right);
    }
    for (int i = 0; i < n; ++i) {
      const float w = std::max(1.0f, step - 2);
      // A level without a known win has a negative minimum; it is raised to 0 here, so the slack
      // band fills the whole allowance and no minimum bar is drawn.
      if (f[i].woodCount > f[i].minimum)
        PixelBox(r, xOf(i) + 1, y1(f[i].woodCount), w, y1(std::max(0, f[i].minimum)) - y1(f[i].woodCount), kSlack);
      if (f[i].minimum > 0) PixelBox(r, xOf(i) + 1, y1(f[i].minimum), w, bottom1 - y1(f[i].minimum), kMinimum);
    }
    Legend(r, top1, {{kMinimum, "fewest stakes that win"}, {kSlack, "slack: stakes allowed beyond them"}});

    // Effort: log10 of the runs to prove the minimum, and the difficulty with its running mean.
    const float top2 = bottom1 + kPanelGap, bottom2 = top2 + kPanelH;
    double maxLog = 1;
    // Node counts are raised to at least 1, as log10 of 0 is minus infinity. The top is then
    // rounded up to a whole number so that the last grid line is the panel's edge.
    for (const auto& e : f) maxLog = std::max({maxLog, std::log10(std::max<int64_t>(1, e.nodes)), e.Difficulty()});
    maxLog = std::ceil(maxLog);
    auto y2 = [&](double v) { return static_cast<float>(bottom2 - v / maxLog * kPanelH); };
    Axes(r, top2, bottom2, n, step, "log10");
    for (int v = 0; v <= static_cast<int>(maxLog); ++v) {
      PixelBox(r, kLeft, y2(v), plotW, 1, kGrid);
      Label(r, std::to_string(v), kLeft - 60, y2(v) - 14, 44, 28, 22, kInk, UIText::Align::Right);
    }
    const float dot = std::clamp(step * 0.6f, 5.0f, 12.0f);
    double sum = 0;
    // Negative means there is no previous mean yet; real values are pixel heights inside the
    // picture and so above zero.
    float lastMean = -1;
    for (int i = 0; i < n; ++i) {
      const float cx = xOf(i) + step / 2;
      const double nodes = std::log10(std::max<int64_t>(1, f[i].nodes));
      PixelBox(r, cx - dot / 2, y2(nodes) - dot / 2, dot, dot, kNodes);
      const double d = f[i].Difficulty();
      PixelBox(r, cx - dot / 2, y2(d) - dot / 2, dot, dot, kDifficulty);
      sum += d;
      // Keeps a running sum of the last ten: at i = 10 the first level's value drops out. Before
      // that the sum is divided by the levels seen so far, so the line starts at the first level.
      if (i >= kMeanWindow) sum -= f[i - kMeanWindow].Difficulty();
      const float mean = y2(sum / std::min(i + 1, kMeanWindow));
      // A vertical piece joins the previous mean's height to this one, turning the separate steps
      // into a continuous line.
      if (lastMean >= 0) PixelBox(r, xOf(i), std::min(mean, lastMean) - 2, 4, std::abs(mean - lastMean) + 4, kMean);
      PixelBox(r, xOf(i), mean - 2, step, 4, kMean);
      lastMean = mean;
    }
    Legend(r, top2,
           {{kNodes, "solver runs to prove the minimum (log10)"},
            {kDifficulty, "difficulty: log10 runs of the minimum's search per solution"},
            {kMean, "difficulty, mean of the last 10 levels"}});
  }

 private:
  void Axes(rt::Renderer& r, float top, float bottom, int n, float step, const std::string& name) {
    PixelBox(r, kLeft - 2, top, 2, bottom - top, kInk);
    PixelBox(r, kLeft - 2, bottom, n * step + 2, 2, kInk);
    Label(r, name, 10, top - 4, kLeft - 20, 30, 24, kInk, UIText::Align::Left, true);
    // Ticks count places in the set from 1, not level ids. Place 10 is drawn at 9.5 steps, the
    // middle of the column with index 9.
    for (int id = 10; id <= n; id += 10) {
      const float x = kLeft + (id - 0.5f) * step;
      PixelBox(r, x - 1, bottom, 2, 10, kInk);
      Label(r, std::to_string(id), x - 40, bottom + 12, 80, 30, 22, kInk, UIText::Align::Center);
    }
    Label(r, "level", kLeft + n * step - 120, bottom + 44, 120, 30, 22, kInk, UIText::Align::Right);
  }

  void Legend(rt::Renderer& r, float top, std::initializer_list<std::pair<Color, std::string>> items) {
    float x = kLeft + 20;
    for (const auto& [c, text] : items) {
      PixelBox(r, x, top - 40, 26, 26, c);
      Label(r, text, x + 36, top - 44, 720, 34, 24, kInk);
      // The text's width is estimated at 14 pixels a character: a 22-character label moves the
      // next item on by 46 + 308 + 40 = 394. Longer labels may need another look at this figure.
      x += 46 + 14 * static_cast<float>(text.size()) + 40;
    }
  }
};

}  // namespace

bool LevelPlot::Write(const std::vector<rules::LevelFigures>& figures, const std::string& file) {
  rt::EngineOptions o;
  o.backend = rt::Backend::Software;
  o.width = kWidth;
  o.height = kHeight;
  rt::Engine& e = rt::Engine::Create(o);
  // The engine is shut down on this path as well as after saving, so that none is left running
  // once Write returns.
  if (!e.renderer()) {
    rt::Engine::Shutdown();
    return false;
  }
  rt::Node* canvas = rt::ui::MakeCanvas("LevelPlot");
  auto* g = rt::ui::Fill(canvas, "Plot")->AddComponent<PlotGraphic>();
  g->raycastTarget = false;
  // Passing the address is enough because SavePng draws before this function returns.
  g->figures = &figures;
  const bool ok = e.renderer()->SavePng(e, file);
  rt::Engine::Shutdown();
  return ok;
}
