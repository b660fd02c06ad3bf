/*
 * Draws the pictures of every folder under Corvale into one PNG, with a name and size or a problem
 * note under each. Write collects the folders into sections, plans a layout that sets the image
 * height, then starts a software engine of that size and saves what SheetGraphic draws. The
 * planning and the drawing walk the sections with the same arithmetic, so their spacing has to
 * change together.
 */
#include "runtime/ContactSheet.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/PixelDraw.h"
#include "runtime/Renderer.h"
#include "runtime/Resources.h"
#include "runtime/UIBuild.h"
#include "runtime/UIGraphic.h"
#include "runtime/UITransform.h"

namespace rt {
namespace fs = std::filesystem;
namespace {

// One cell of the sheet; the note replaces the size line when there is no sprite to draw.
struct Entry {
  std::string label;
  const Sprite* sprite = nullptr;  // null: the atlas could not use the file
  std::string note;
};

struct Section {
  std::string title;
  std::vector<Entry> entries;
};

// Layout in pixels. MakePlan fills in the columns, the side of the square cell, the label strip
// below it and the total height; the rest are fixed spacings.
struct Plan {
  float margin = 32, gap = 16, titleH = 90, headH = 64, sectionGap = 28;
  int cols = 1;
  float cell = 0, labelH = 0;
  float height = 0;
};

// "sheep2" before "sheep10".
bool NaturalLess(const std::string& a, const std::string& b) {
  // Runs of digits compare as numbers and other characters one by one, so "a02" and "a2" count as
  // equal.
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
      size_t i2 = i, j2 = j;
      while (i2 < a.size() && std::isdigit(static_cast<unsigned char>(a[i2]))) ++i2;
      while (j2 < b.size() && std::isdigit(static_cast<unsigned char>(b[j2]))) ++j2;
      // 18 digits always fit a long long, so stoll cannot overflow; longer runs compare by their
      // first 18.
      long long x = std::stoll(a.substr(i, std::min<size_t>(i2 - i, 18)));
      long long y = std::stoll(b.substr(j, std::min<size_t>(j2 - j, 18)));
      if (x != y) return x < y;
      i = i2, j = j2;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i, ++j;
    }
  }
  // One name has run out: the one with less left goes first, "sheep" before "sheep2".
  return a.size() - i < b.size() - j;
}

std::vector<Section> Collect() {
  std::vector<Section> out;
  fs::path root = Paths::AssetsDir() / "Corvale";
  // With an error code a missing folder gives an empty iteration instead of an exception, and
  // Write then reports that there is nothing to show.
  std::error_code ec;
  std::vector<std::string> dirs;
  for (auto& d : fs::directory_iterator(root, ec))
    if (d.is_directory()) dirs.push_back(d.path().filename().string());
  std::sort(dirs.begin(), dirs.end(), NaturalLess);
  for (const std::string& dir : dirs) {
    std::vector<fs::path> files;
    for (auto& f : fs::directory_iterator(root / dir, ec)) {
      // The match is case-sensitive: "a.PNG" is left out.
      std::string ext = f.path().extension().string();
      if (f.is_regular_file() && (ext == ".svg" || ext == ".png")) files.push_back(f.path());
    }
    if (files.empty()) continue;
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
      return NaturalLess(a.filename().string(), b.filename().string());
    });
    std::string atlasPath = "Corvale/" + dir;
    const Atlas* atlas = Resources::LoadAtlas(atlasPath);
    Section s;
    s.title = atlasPath;
    for (const fs::path& f : files) {
      Entry e;
      std::string stem = f.stem().string();
      e.label = stem;
      // The atlas is asked by name without extension, so a.svg and a.png get the same sprite. The
      // file that sprite came from is drawn; the other loses its sprite and names the one hiding
      // it.
      e.sprite = atlas ? atlas->Get(stem) : nullptr;
      if (!e.sprite) {
        e.note = "no usable size";
      } else if (fs::path(e.sprite->file).filename() != f.filename()) {
        e.label = f.filename().string();
        e.note = "hidden by " + fs::path(e.sprite->file).filename().string();
        e.sprite = nullptr;
      }
      s.entries.push_back(std::move(e));
    }
    // The scale in the title is that of the atlas's first sprite, cut to a whole number.
    if (atlas && !atlas->sprites().empty())
      s.title += "  -  " + std::to_string(files.size()) + " pictures, " +
                 std::to_string(static_cast<int>(atlas->sprites().begin()->second.pixelsPerUnit)) + " px per unit";
    out.push_back(std::move(s));
  }
  return out;
}

Plan MakePlan(const std::vector<Section>& sections, int width, float target) {
  Plan p;
  float inner = width - 2 * p.margin;
  // n cells need n - 1 gaps, hence the extra gap on top. A width of 1600 leaves 1536 inside the
  // margins, and 1552 / 206 gives 7 columns for a target of 190. The cells then widen to fill the
  // row: (1536 - 96) / 7, about 205.7.
  p.cols = std::max(1, static_cast<int>((inner + p.gap) / (target + p.gap)));
  p.cell = (inner - (p.cols - 1) * p.gap) / p.cols;
  p.labelH = std::clamp(p.cell * 0.24f, 26.0f, 48.0f);
  float y = p.margin + p.titleH;
  for (auto& s : sections) {
    // Rounds up so a part-filled row gets full height: 15 entries in 7 columns take 3 rows.
    int rows = (static_cast<int>(s.entries.size()) + p.cols - 1) / p.cols;
    y += p.headH + rows * (p.cell + p.labelH + p.gap) + p.sectionGap;
  }
  p.height = y + p.margin;
  return p;
}

// Draws the whole sheet in screen pixels when the canvas is drawn.
class SheetGraphic : public UIGraphic {
 public:
  // Borrowed from Write, whose vector outlives the engine.
  const std::vector<Section>* sections = nullptr;
  Plan plan;
  int width = 0;

  void Draw(Renderer& r, const UIDrawContext&) override {
    // One pixel more than planned, since the image height is rounded up.
    Box(r, 0, 0, static_cast<float>(width), plan.height + 1, Color::Rgb(246, 246, 242));
    const Plan& p = plan;
    Label(r, "Corvale contact sheet", p.margin, p.margin, width - 2 * p.margin, p.titleH - 20, 44,
          Color::Rgb(30, 30, 30), true, UIText::Align::Left);
    float y = p.margin + p.titleH;
    for (const Section& s : *sections) {
      Box(r, p.margin, y, width - 2 * p.margin, p.headH - 12, Color::Rgb(58, 68, 88));
      Label(r, s.title, p.margin + 16, y, width - 2 * p.margin - 32, p.headH - 12, 30, Color::Rgb(255, 255, 255), true,
            UIText::Align::Left);
      y += p.headH;
      for (size_t i = 0; i < s.entries.size(); ++i) {
        // Fills row by row: with 7 columns, entry 9 lands in column 2 of row 1, counting from 0.
        int col = static_cast<int>(i) % p.cols, row = static_cast<int>(i) / p.cols;
        DrawCell(r, s.entries[i], p.margin + col * (p.cell + p.gap), y + row * (p.cell + p.labelH + p.gap));
      }
      // Must match the step in MakePlan, or the sections drift away from the planned height.
      int rows = (static_cast<int>(s.entries.size()) + p.cols - 1) / p.cols;
      y += rows * (p.cell + p.labelH + p.gap) + p.sectionGap;
    }
  }

 private:
  void Box(Renderer& r, float x, float y, float w, float h, Color c) { PixelBox(r, x, y, w, h, c); }
  void Label(Renderer& r, const std::string& text, float x, float y, float w, float h, float px, Color c, bool bold,
             UIText::Align align) {
    PixelLabel(r, text, x, y, w, h, px, c, bold, align);
  }

  void DrawCell(Renderer& r, const Entry& e, float x, float y) {
    const float cell = plan.cell;
    // Light checkerboard: white and transparent parts both show.
    Box(r, x, y, cell, cell, Color::Rgb(240, 240, 240));
    // About twelve squares across, none under 6 pixels; those at the right and bottom edges are
    // trimmed to the cell.
    float q = std::max(6.0f, std::round(cell / 12));
    for (int j = 0; j * q < cell; ++j)
      for (int i = 0; i * q < cell; ++i)
        if ((i + j) % 2)
          Box(r, x + i * q, y + j * q, std::min(q, cell - i * q), std::min(q, cell - j * q), Color::Rgb(212, 212, 212));
    std::string sub = e.note;
    if (e.sprite) {
      const Sprite& sp = *e.sprite;
      float pad = std::max(4.0f, cell * 0.04f);
      // The smaller ratio fits both sides and keeps the shape, enlarging small art too: in a cell
      // of 200 with a pad of 8, a 100x50 sprite is scaled by 1.84 to 184x92.
      float k = std::min((cell - 2 * pad) / sp.size.x, (cell - 2 * pad) / sp.size.y);
      Vec2 size{sp.size.x * k, sp.size.y * k};
      Vec2 c{x + cell / 2, y + cell / 2};
      // The picture's own rectangle, just outside it, so empty margins in the art show.
      Color edge = Color::Rgb(230, 90, 90, 150);
      Box(r, c.x - size.x / 2 - 1, c.y - size.y / 2 - 1, size.x + 2, 1, edge);
      Box(r, c.x - size.x / 2 - 1, c.y + size.y / 2, size.x + 2, 1, edge);
      Box(r, c.x - size.x / 2 - 1, c.y - size.y / 2, 1, size.y, edge);
      Box(r, c.x + size.x / 2, c.y - size.y / 2, 1, size.y, edge);
      r.DrawSprite(&sp, c, size, 0, false, false, Color(1, 1, 1, 1));
      char buf[96];
      std::snprintf(buf, sizeof buf, "%gx%g%s", sp.size.x, sp.size.y, sp.svg ? "" : " png");
      sub = buf;
      if (sp.border[0] || sp.border[1] || sp.border[2] || sp.border[3]) {
        std::snprintf(buf, sizeof buf, "  slice %g,%g,%g,%g", sp.border[0], sp.border[1], sp.border[2], sp.border[3]);
        sub += buf;
      }
    } else {
      // A translucent red over the checkerboard marks a file that is not drawn.
      Box(r, x, y, cell, cell, Color::Rgb(255, 200, 200, 200));
    }
    // The name takes the upper 55% of the strip and the size or note the next 42%, in smaller
    // type. A strip of 48 gives 20 pixel text, held there by the clamp, and 16 below it.
    float lh = plan.labelH;
    float px = std::clamp(lh * 0.46f, 10.0f, 20.0f);
    Label(r, e.label, x, y + cell + 1, cell, lh * 0.55f, px, Color::Rgb(25, 25, 25), false, UIText::Align::Center);
    Label(r, sub, x, y + cell + lh * 0.55f, cell, lh * 0.42f, px * 0.8f,
          e.sprite ? Color::Rgb(110, 110, 110) : Color::Rgb(200, 30, 30), false, UIText::Align::Center);
  }
};
}  // namespace

bool ContactSheet::Write(const std::string& file, int width) {
  std::vector<Section> sections = Collect();
  if (sections.empty()) {
    LogError("contact sheet: no atlas folders under " + (Paths::AssetsDir() / "Corvale").string());
    return false;
  }
  width = std::max(400, width);
  // The wanted cell size drops by a tenth at a time while the sheet is too tall, because smaller
  // cells mean more columns and lower rows. It stops once the target is 40 or less.
  float target = 190;
  Plan plan = MakePlan(sections, width, target);
  while (plan.height > kMaxHeight && target > 40) plan = MakePlan(sections, width, target *= 0.9f);
  EngineOptions o;
  o.backend = Backend::Software;
  o.width = width;
  // A sheet still too tall at the smallest cells is cut off at kMaxHeight.
  o.height = std::min(kMaxHeight, static_cast<int>(std::ceil(plan.height)));
  Engine& e = Engine::Create(o);
  // The engine was created even if it has no renderer, so this way out shuts it down as well.
  if (!e.renderer()) {
    Engine::Shutdown();
    return false;
  }
  Node* canvas = ui::MakeCanvas("ContactSheet");
  auto* g = ui::Fill(canvas, "Sheet")->AddComponent<SheetGraphic>();
  g->raycastTarget = false;
  g->sections = &sections;
  g->plan = plan;
  g->width = width;
  bool ok = e.renderer()->SavePng(e, file);
  Engine::Shutdown();
  return ok;
}

}  // namespace rt
