/*
 * Draws levels as tiles on PNG sheets, each with its board miniature, number and stake counts.
 * Write splits the list into runs of kPerSheet and calls WriteOne for each, which starts an engine
 * with the software backend, lays out one canvas, saves it and shuts the engine down again.
 * Nothing in the engine carries over between sheets, so the managers are loaded anew for each.
 */
#include "home/LevelSheet.h"

#include <cstdio>
#include <filesystem>

#include "board/LevelsMan.h"
#include "config/ConfigMan.h"
#include "home/CorvaleLevelSceneItem.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Renderer.h"
#include "runtime/UIBuild.h"
#include "runtime/UIGraphic.h"
#include "runtime/UITransform.h"

namespace {

using namespace rt;

// The grid has 4 * 5 = 20 places. LevelSheet::kPerSheet must not exceed that, or further tiles
// would land below the image.
constexpr int kCols = 4, kRows = 5;
constexpr float kTileW = 250, kTileH = 250, kLabelH = 34, kMargin = 10;
constexpr int kPixelsPerUnit = 2;

bool WriteOne(const std::vector<LevelConfig>& levels, size_t first, const std::string& file) {
  EngineOptions o;
  o.backend = Backend::Software;
  // The canvas is 720 units wide at this scale, so the tiles are laid out in canvas units.
  o.width = static_cast<int>((kCols * kTileW + 2 * kMargin) * kPixelsPerUnit);
  // Five rows of 284, both margins and 50 for the title make 1490 units, or 2980 pixels; the width
  // is 1020 units, or 2040 pixels.
  o.height = static_cast<int>((kRows * (kTileH + kLabelH) + 2 * kMargin + 50) * kPixelsPerUnit);
  Engine& e = Engine::Create(o);
  if (!e.renderer()) {
    Engine::Shutdown();
    return false;
  }
  // Managers live in the engine: the new one needs the element table loaded again.
  ConfigMan::Instance()->Reload();
  LevelsMan::Instance()->Init();
  // The canvas keeps its reference proportions; lay the sheet out in its units.
  const float u = UILayout::CanvasSize().x / (kCols * kTileW + 2 * kMargin);
  // With a canvas 720 wide, u is 720 / 1020, about 0.71, and a tile is about 176 canvas units
  // wide.
  const float tileW = kTileW * u, tileH = kTileH * u, labelH = kLabelH * u, margin = kMargin * u;
  Node* canvas = ui::MakeCanvas("LevelSheet");
  ui::Solid(canvas, "bg", Color::Rgb(236, 240, 226), ui::kCenter, {0, 0}, {4000, 4000})->raycastTarget = false;
  // The last sheet may be partly filled. The caller must pass a first that lies inside the list,
  // since the title reads levels[first] and levels[last - 1].
  const size_t last = std::min(levels.size(), first + LevelSheet::kPerSheet);
  char title[96];
  std::snprintf(title, sizeof title, "Levels %d-%d", levels[first].id, levels[last - 1].id);
  ui::Text(canvas, "title", title, 30 * u, Color::Rgb(30, 40, 30), ui::kTopLeft, {margin + 200 * u, -margin - 20 * u},
           {400 * u, 40 * u});
  for (size_t i = first; i < last; ++i) {
    const int k = static_cast<int>(i - first), col = k % kCols, row = k / kCols;
    // Offsets run from the canvas's top left corner, with y negative going down. Tile 6 has column
    // 2 and row 1, so it sits two and a half tiles from the left margin.
    const Vec2 centre{margin + (col + 0.5f) * tileW, -(margin + 50 * u + row * (tileH + labelH) + tileH / 2)};
    Node* tile = ui::Rect(canvas, "tile", ui::kTopLeft, centre, {tileW, tileH});
    ui::Solid(tile, "frame", Color::Rgb(200, 210, 190), ui::kCenter, {0, 0}, {tileW - 6 * u, tileH - 6 * u})
        ->raycastTarget = false;
    const Vec2 room{tileW - 16 * u, tileH - 16 * u};
    Node* holder = ui::Rect(tile, "ndLevel", ui::kCenter, {0, 0}, room);
    CorvaleLevelItemComponent::BuildPreview(holder, levels[i], room);
    const LevelConfig& l = levels[i];
    // A level without points counts as having 0 stakes.
    const int points = l.points ? static_cast<int>(l.points->size()) : 0;
    char label[96];
    std::snprintf(label, sizeof label, "LV%d  %d stake%s, %d allowed", l.id, points, points == 1 ? "" : "s",
                  l.woodCount);
    ui::Text(tile, "lblLevel", label, 17 * u, Color::Rgb(30, 40, 30), ui::kBottom, {0, -labelH / 2 + 2 * u},
             {tileW, labelH});
  }
  // The picture must be saved while the engine is alive; the result is kept so that the engine can
  // be shut down before returning.
  const bool ok = e.renderer()->SavePng(e, file);
  Engine::Shutdown();
  return ok;
}

}  // namespace

std::vector<std::string> LevelSheet::Write(const std::vector<LevelConfig>& levels, const std::string& dir) {
  std::vector<std::string> files;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (size_t first = 0; first < levels.size(); first += kPerSheet) {
    const size_t last = std::min(levels.size(), first + kPerSheet);
    char name[64];
    // Ids 1 and 20 give levels-001-020.png; the padding keeps files in level order when sorted by
    // name, up to id 999.
    std::snprintf(name, sizeof name, "levels-%03d-%03d.png", levels[first].id, levels[last - 1].id);
    const std::string file = (std::filesystem::path(dir) / name).string();
    // One failed sheet ends the run with an empty result, though sheets written before it stay on
    // disk.
    if (!WriteOne(levels, first, file)) {
      LogError("cannot write the level sheet " + file);
      return {};
    }
    files.push_back(file);
  }
  return files;
}
