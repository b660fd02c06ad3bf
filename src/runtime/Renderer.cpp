/*
 * Draws a frame in two steps: Record walks the canvases and the world and writes a flat list of
 * commands, and Draw replays that list through SDL. Comparing the list with the last one shown
 * lets a frame be skipped, redrawn in a few rectangles or started from kept pictures of its
 * leading commands. The lists name textures by pointer, so clearing the texture caches also
 * advances a generation number, without which equal lists could stand for different pixels. Window
 * events come in through PumpEvents, which passes input on to the game and drops the textures when
 * the window changes size.
 */
#include "runtime/Renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "runtime/Camera.h"
#include "runtime/Engine.h"
#include "runtime/EventSystem.h"
#include "runtime/Fonts.h"
#include "runtime/Log.h"
#include "runtime/SideFill.h"
#include "runtime/SpriteRenderer.h"
#include "runtime/UIGraphic.h"
#include "runtime/UIInputField.h"
#include "runtime/UITransform.h"

namespace rt {
namespace {
// Adding 0.5 rounds instead of cutting: 0.5 becomes 128. Values outside 0 to 1 are clamped first.
Uint8 U8(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
SDL_FRect CenterRect(Vec2 c, Vec2 s) { return {c.x - s.x / 2, c.y - s.y / 2, s.x, s.y}; }

// A picture that is white all over: drawn tinted, it is a filled rectangle, which SDL blends
// to the same pixels in less than half the time.
// Only SDL's software renderer draws into pixels that stay from frame to frame (a GPU's back
// buffer does not).
bool KeepsPixels(SDL_Renderer* r) {
  // A failed query answers false, and DrawChangedPart then declines to draw over the last frame.
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

Uint32 FormatOf(SDL_Texture* t) {
  Uint32 format = SDL_PIXELFORMAT_ARGB8888;
  SDL_QueryTexture(t, &format, nullptr, nullptr, nullptr);
  return format;
}

// Compares whole 32-bit pixels, so other depths and surfaces that need locking answer false; that
// only loses the shortcut of drawing a fill. Rows are stepped by the pitch because they may be
// padded.
bool OpaqueWhite(SDL_Surface* s) {
  if (s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s)) return false;
  const Uint32 white = SDL_MapRGBA(s->format, 255, 255, 255, 255);
  for (int y = 0; y < s->h; ++y) {
    const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if (row[x] != white) return false;
  }
  return true;
}
}  // namespace

namespace {
// A GPU that OpenGL could draw with: a render node. Without one (a server, a virtual display),
// SDL's OpenGL renderer would run on Mesa's software OpenGL.
bool HasRenderNode() {
  // With the error code, a missing /dev/dri is an empty walk instead of an exception.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
}

// The GPU's renderer where there is a GPU; else SDL's own software renderer, drawing straight
// into the window's pixels (on X11 through shared memory) so that no OpenGL library is loaded:
// Mesa's software OpenGL draws no faster and holds some 60 MB. SDL_RENDER_DRIVER still chooses.
SDL_Renderer* CreateWindowRenderer(SDL_Window* window) {
  // A hint other than "software" tries the accelerated path even when there is no render node.
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool software = driver ? std::string(driver) == "software" : !HasRenderNode();
  SDL_Renderer* r = nullptr;
  if (!software) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (r) return r;
  // Also reached when the accelerated renderer could not be made. The default priority lets a
  // value from the environment or from a stronger hint win.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}
}  // namespace

// Null when there is nothing to draw on or Init fails. The destructor tests each handle, so it can
// release a renderer that Init left half made.
std::unique_ptr<Renderer> Renderer::Create(Engine& engine) {
  if (engine.backend() == Backend::None) return nullptr;
  auto r = std::make_unique<Renderer>();
  if (!r->Init(engine)) return nullptr;
  return r;
}

bool Renderer::Init(Engine& engine) {
  // SDL reads this hint when a texture is created, so linear scaling has to be asked for before
  // the first one.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  IMG_Init(IMG_INIT_PNG);
  if (!TTF_WasInit()) TTF_Init();
  Fonts::Check();
  if (engine.backend() == Backend::Window) {
    if (!OpenWindow(engine)) return false;
  } else if (!MakeFrame(engine.WindowWidth(), engine.WindowHeight())) {
    return false;
  }
  // Fill commands carry an alpha but set no blend mode, so they rely on this one staying in force;
  // RunPart puts it back after each clear.
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  // Composed and kept pictures are made only when SDL can draw into textures.
  targets_ = SDL_RenderTargetSupported(sdl_) == SDL_TRUE;
  retained_ = KeepsPixels(sdl_);
  pictures_.SetRenderer(sdl_);
  // A few screens' worth of panels and texts.
  pictures_.SetBudget(static_cast<size_t>(engine.ScreenWidth()) * engine.ScreenHeight() * 4 * 4);
  return true;
}

// The steps depend on each other: the renderer needs the window, and the engine's screen size is
// taken from the renderer's output, which on a high-density display has more pixels than the
// window has units.
bool Renderer::OpenWindow(Engine& engine) {
  const auto& o = engine.options();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    LogError(std::string("cannot open a window: ") + SDL_GetError());
    return false;
  }
  WindowPlacement asked = engine.window().placement();
  if (o.width <= 0 || o.height <= 0) asked.width = asked.height = 0;  // the default size, scaled to the display
  WindowPlacement p = FitToDisplays(asked, EngineOptions::kDefaultWindow[0], EngineOptions::kDefaultWindow[1]);
  auto at = [](int v) { return v == WindowPlacement::kSystemPlaced ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : v; };
  window_ = SDL_CreateWindow(o.title.c_str(), at(p.x), at(p.y), p.width, p.height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    LogError(std::string("cannot open a window: ") + SDL_GetError());
    return false;
  }
  // A window opened smaller than 180 by 240 takes its own size as the minimum; a larger minimum
  // would make SDL enlarge it.
  SDL_SetWindowMinimumSize(window_, std::min(p.width, 180), std::min(p.height, 240));
  sdl_ = CreateWindowRenderer(window_);
  if (!sdl_) {
    LogError(std::string("cannot create a renderer: ") + SDL_GetError());
    return false;
  }
  Window& w = engine.window();
  w.Attach(window_);
  // The window may not have got the size it asked for, so the real one is read back. The position
  // is read only when one was asked for; otherwise it keeps the system-placed mark.
  SDL_GetWindowSize(window_, &p.width, &p.height);
  if (p.x != WindowPlacement::kSystemPlaced) SDL_GetWindowPosition(window_, &p.x, &p.y);
  // Opened is given the windowed size and place, so fullscreen is switched on only after it.
  p.fullscreen = false;
  w.Opened(p);
  if (o.fullscreen) w.SetFullscreen(true);
  int pw = 0, ph = 0;
  SDL_GetRendererOutputSize(sdl_, &pw, &ph);
  engine.SetScreenSize(pw, ph);
  return true;
}

// The software renderer draws into surface_, so it is destroyed before the surface is freed. sdl_
// is set to null because a failure below returns before it is assigned again, and the destructor
// would otherwise destroy it twice.
bool Renderer::MakeFrame(int w, int h) {
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (surface_) SDL_FreeSurface(surface_);
  sdl_ = nullptr;
  // ARGB8888 is what SDL's blitters are fastest on.
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) {
    LogError(std::string("cannot create an off-screen picture: ") + SDL_GetError());
    return false;
  }
  sdl_ = SDL_CreateSoftwareRenderer(surface_);
  if (!sdl_) {
    LogError(std::string("cannot create a software renderer: ") + SDL_GetError());
    return false;
  }
  // A new renderer starts without blending, and ResizeFrame does not pass through Init, so the
  // mode is set here as well.
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  return true;
}

// For off-screen frames only; it answers false for a window. Textures belong to the renderer that
// made them and are dropped before MakeFrame destroys it. What Init found out about the old
// renderer is then asked again for the new one.
bool Renderer::ResizeFrame(int w, int h) {
  if (window_) return false;
  ClearTextures();
  if (!MakeFrame(w, h)) return false;
  targets_ = SDL_RenderTargetSupported(sdl_) == SDL_TRUE;
  retained_ = KeepsPixels(sdl_);
  pictures_.SetRenderer(sdl_);
  forceDraw_ = true;
  ++generation_;
  return true;
}

// inView_ is set when the game's screen does not fill the window. From then on Push shifts
// commands by the view's corner and SetClip keeps them inside it: a 400 wide view centred in a
// 1000 wide window starts at 300, so a command at x 10 lands at 310. Both fields must be set
// before SetClip reads them.
void Renderer::BeginView(const Engine& engine) {
  const PixelRect& v = engine.view();
  inView_ = v.x != 0 || v.y != 0 || v.w != engine.WindowWidth() || v.h != engine.WindowHeight();
  view_ = v;
  // The game's drawing never reaches past its part of the window.
  SetClip(std::nullopt);
}

// Textures go before the renderer that owns them, and the renderer before the surface or window it
// draws to.
Renderer::~Renderer() {
  ClearTextures();
  Fonts::Clear();  // only the renderer draws text; a later one opens them again
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (surface_) SDL_FreeSurface(surface_);
  if (window_) SDL_DestroyWindow(window_);
}

// textures_ holds null for files that could not be loaded, hence the test. white_ only points at
// textures from that map, so it has to be emptied along with it.
void Renderer::ClearTextures() {
  for (auto& [k, t] : textures_)
    if (t) SDL_DestroyTexture(t);
  textures_.clear();
  white_.clear();
  ClearTexts();
  // This moves the kept pictures' textures to spare_, which is why spare_ is emptied after it.
  DropKept(0);
  for (SDL_Texture* t : spare_) SDL_DestroyTexture(t);
  spare_.clear();
}

// Keys in pictures_ contain raw texture addresses. A new text could get the address of a destroyed
// one and then match a picture made from the old text, so both caches are emptied together.
void Renderer::ClearTexts() {
  for (auto& [k, t] : texts_)
    if (t.first) SDL_DestroyTexture(t.first);
  texts_.clear();
  textBytes_ = 0;
  // Composed pictures are known by the textures they were made of.
  pictures_.Clear();
  ++generation_;
}

// The new generation keeps Draw from starting with pictures made under the other setting.
void Renderer::SetCaching(bool on) {
  caching_ = on;
  forceDraw_ = true;
  ++generation_;
}

// An unchanged frame is not presented, so it does not wait for the display's vertical sync either.
void Renderer::Render(Engine& engine) {
  if (!window_) return;  // off-screen frames are drawn on demand
  if (DrawFrameIfChanged(engine)) SDL_RenderPresent(sdl_);
}

// Calls Draw even for an unchanged list; Draw may then find no part to redraw and leave the
// retained pixels as they are.
void Renderer::DrawFrame(Engine& engine) {
  Record(engine);
  Draw(list_);
}

// Returns whether anything was drawn. Equal lists mean equal pixels only within one generation,
// because the same address can belong to another texture after a clear.
bool Renderer::DrawFrameIfChanged(Engine& engine) {
  Record(engine);
  if (!forceDraw_ && shownGeneration_ == generation() && list_ == shown_) return false;
  Draw(list_);
  return true;
}

// Fills list_ from back to front: clear, side fill, background canvases, world, overlay canvases.
// The text limit is half the picture budget, or two screens' worth of pixels: for a 1000 x 2000
// screen Init sets 32 MB, so texts are dropped above 16 MB or 600 entries.
void Renderer::Record(Engine& engine) {
  // Texts go only between frames, never under a list that names them.
  if (texts_.size() > 600 || textBytes_ > pictures_.budget() / 2) ClearTexts();
  list_.clear();
  // Recording starts without a clip, which matches the clear command: replaying it removes the
  // clip too.
  recordedClip_ = false;
  Camera* cam = Camera::main();
  Color bg = cam ? cam->background : Color::Rgb(40, 44, 52);
  DrawCommand clear;
  clear.op = DrawCommand::Op::Clear;
  clear.fixed = true;
  clear.r = U8(bg.r), clear.g = U8(bg.g), clear.b = U8(bg.b), clear.a = 255;
  Push(clear);
  // Beside the game's screen, then the game, offset into its part of the window.
  DrawSideFill(*this, engine);
  BeginView(engine);
  // The view's clip has to be marked as well, since the first unmarked command ends the leading
  // run that Draw looks for.
  for (DrawCommand& c : list_) c.fixed = true;  // as lasting as the clear
  auto canvases = EventSystem::CanvasesInDrawOrder();
  for (Node* c : canvases)
    if (c->GetComponent<Canvas>()->mode == Canvas::Mode::Background) DrawCanvas(*c);
  DrawWorld(engine);
  for (Node* c : canvases)
    if (c->GetComponent<Canvas>()->mode == Canvas::Mode::Overlay) DrawCanvas(*c);
  // The next frame's clear and side fill are in window coordinates and must not be shifted.
  inView_ = false;
  // Comes after the last request for a picture but before the list is drawn: the pictures this
  // list names still count as used in the current frame and are not evicted.
  pictures_.EndFrame();
}

namespace {
// Leading commands worth keeping as a picture of their own.
constexpr size_t kMinKept = 8;
// A deeper kept picture is made when the frames share this many more commands.
constexpr size_t kKeptGrowth = 8;
// How many kept pictures may stand on one another. Each covers the whole output, so at 1000 x 2000
// pixels and four bytes a pixel three of them take 24 MB.
constexpr size_t kMaxKept = 3;
// Frames a kept picture must have stood to be made again right after a change breaks it.
constexpr int64_t kKeptSteadyFrames = 4;
}  // namespace

// A spare is handed out without comparing sizes: Draw destroys the spares whenever the output size
// changes, so those left fit. Null when neither format can be created.
SDL_Texture* Renderer::KeptTexture(int w, int h) {
  if (!spare_.empty()) {
    SDL_Texture* t = spare_.back();
    spare_.pop_back();
    return t;
  }
  Uint32 format = surface_ ? surface_->format->format : SDL_GetWindowPixelFormat(window_);
  SDL_Texture* t = SDL_CreateTexture(sdl_, format, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!t) t = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  // A kept picture holds the frame from its clear onwards, so copying it replaces what is there
  // instead of blending with it.
  if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
  return t;
}

// Drops from the deepest end, so the first `keep` pictures stay, and leaves at most one texture
// for reuse. The kept pictures share keptList_, each standing for its own number of leading
// commands, so the list is cleared only when no picture is left.
void Renderer::DropKept(size_t keep) {
  while (kept_.size() > keep) {
    spare_.push_back(kept_.back().texture);
    kept_.pop_back();
  }
  if (kept_.empty()) keptList_.clear();
  while (spare_.size() > 1) {
    SDL_DestroyTexture(spare_.back());
    spare_.pop_back();
  }
}

// Tries the cheapest way first: only the changed parts over the last frame, then the deepest kept
// picture that still fits followed by the remaining commands, then the whole list.
void Renderer::Draw(const DrawList& list) {
  const bool current = shownGeneration_ == generation();
  drewPart_ = current && !forceDraw_ && DrawChangedPart(list);
  if (drewPart_) {
    // Generation and forceDraw_ need no update here, as this way is taken only when the first is
    // current and the second is not set.
    ++drawn_;
    shown_ = list;
    return;
  }
  size_t from = 0;
  keptCommands_ = 0;
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(sdl_, &ow, &oh);
  // Kept pictures are useless after a change of generation or output size, with caching off or
  // without render targets. The spares go too, because they have the old size.
  if (!current || ow != keptW_ || oh != keptH_ || !caching_ || !targets_) {
    DropKept(0);
    for (SDL_Texture* t : spare_) SDL_DestroyTexture(t);
    spare_.clear();
    keptW_ = ow, keptH_ = oh;
  }
  if (caching_ && targets_) {
    // The deepest kept picture that this frame starts with; the ones above it are out of date.
    const size_t matched = CommonPrefix(list, keptList_);
    // b becomes the number of kept pictures that still fit. With pictures of 12, 40 and 90
    // commands and 50 matching ones, b is 2 and the third is out of date.
    size_t b = 0;
    while (b < kept_.size() && kept_[b].commands <= matched) ++b;
    // The deepest picture, out of date in a few small places only (a sheep blinking under a
    // dialog): drawn again there, in place; the ones between go.
    if (b < kept_.size() && list.size() >= kept_.back().commands &&
        ChangedParts(list, keptList_, kept_.back().commands)) {
      // Taken off first so that DropKept does not hand its texture to the spares. The pictures
      // between b and this one go because only the deepest is repaired. The parts to draw were
      // left in parts_ by the ChangedParts call in the condition.
      Kept deepest = kept_.back();
      kept_.pop_back();
      DropKept(b);
      SDL_SetRenderTarget(sdl_, deepest.texture);
      for (const SDL_Rect& p : parts_) RunPart(list, p, deepest.commands);
      SDL_SetRenderTarget(sdl_, nullptr);
      kept_.push_back(deepest);
      // keptList_ must describe the repaired pixels, or the next frame would be compared with
      // commands that are no longer in the picture.
      keptList_.assign(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(deepest.commands));
      b = kept_.size();
    }
    // A deeper picture that stood for a while most likely ends where the picture will stand again
    // once this change is drawn (a sheep's blink under a dialog): it is made again at once.
    size_t again = 0;
    // The length is noted before DropKept discards the picture. drawn_ counts drawn frames, not
    // skipped ones: a picture made at 20 qualifies from 24 on.
    if (b < kept_.size() && drawn_ - kept_.back().made >= kKeptSteadyFrames) again = kept_.back().commands;
    DropKept(b);
    size_t base = b ? kept_[b - 1].commands : 0;
    // Where deeper pictures could end: after the leading layers marked as rarely changing, and
    // where this frame stops agreeing with the last one.
    size_t fixedEnd = 0;
    while (fixedEnd < list.size() && list[fixedEnd].fixed) ++fixedEnd;
    // After a change of generation, equal commands may name different textures, so nothing counts
    // as shared.
    const size_t shared = current ? CommonPrefix(list, shown_) : 0;
    // Each new picture builds on the one before and must be at least 8 commands deeper. With base
    // 12 and ends 30, 34 and 60, the one at 30 is made, 34 is skipped because it is below 38, and
    // 60 is made on top of 30.
    for (size_t end : {fixedEnd, shared, again}) {
      if (end < kMinKept || end < base + kKeptGrowth || end > list.size()) continue;
      SDL_Texture* tex = KeptTexture(ow, oh);
      // Without a texture the frame is still drawn, from whatever picture is already there.
      if (!tex) break;
      SDL_SetRenderTarget(sdl_, tex);
      // The pixels of the picture below are copied in, so just the commands from base to end have
      // to run.
      if (b) {
        SDL_RenderSetClipRect(sdl_, nullptr);
        SDL_RenderCopy(sdl_, kept_[b - 1].texture, nullptr, nullptr);
      }
      Run(list, base, end);
      SDL_SetRenderTarget(sdl_, nullptr);
      // Full: the new picture takes the place of the one it was made from (never the first).
      if (kept_.size() == kMaxKept) {
        // Its pixels are already in the new picture, so its texture can be reused.
        spare_.push_back(kept_.back().texture);
        kept_.pop_back();
      }
      kept_.push_back({end, tex, drawn_});
      keptList_.assign(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(end));
      b = kept_.size();
      base = end;
    }
    // The frame itself starts as a copy of the deepest picture, and Run continues with the first
    // command that picture does not hold.
    if (b) {
      SDL_RenderSetClipRect(sdl_, nullptr);
      SDL_RenderCopy(sdl_, kept_[b - 1].texture, nullptr, nullptr);
      from = keptCommands_ = base;
    }
  }
  Run(list, from, list.size());
  SDL_RenderSetClipRect(sdl_, nullptr);
  ++drawn_;
  shown_ = list;
  shownGeneration_ = generation();
  forceDraw_ = false;
}

namespace {
// Whole pixels a command may touch, as SDL places it; false for clears and clips.
bool Bounds(const DrawCommand& c, SDL_Rect* r) {
  // Places and sizes are cut to whole pixels, and the size is at least one, so that something
  // thinner than a pixel still counts as touching the one it is in.
  switch (c.op) {
    case DrawCommand::Op::Copy:
    case DrawCommand::Op::CopyEx:
    case DrawCommand::Op::Fill: {
      *r = {static_cast<int>(c.dx), static_cast<int>(c.dy), std::max(1, static_cast<int>(c.dw)),
            std::max(1, static_cast<int>(c.dh))};
      // A 30 x 40 picture has a diagonal of 50, so its box becomes 52 x 52 around the same centre,
      // with one pixel to spare on each side.
      if (c.angle != 0) {
        // Turned about its centre: anywhere within its diagonal.
        int d = static_cast<int>(std::ceil(std::hypot(r->w, r->h)));
        *r = {r->x + r->w / 2 - d / 2 - 1, r->y + r->h / 2 - d / 2 - 1, d + 2, d + 2};
      }
      return true;
    }
    default: return false;
  }
}

}  // namespace

// Where `now` differs from `was` among their first `end` commands, as a few parts of the target,
// when each part can be drawn again alone: no clip or clear changed, a part that reaches a scaled
// or turned picture grows to hold all of it (only so it comes out the same), and together they
// cover at most a quarter of the target.
bool Renderer::ChangedParts(const DrawList& now, const DrawList& was, size_t end) {
  // Both lists must hold at least `end` commands, which the callers check or arrange. The result
  // is left in parts_ and is meant for use only when true is returned.
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(sdl_, &ow, &oh);
  const SDL_Rect whole{0, 0, ow, oh};
  constexpr size_t kMaxParts = 8;
  std::vector<SDL_Rect>& parts = parts_;
  parts.clear();
  // Cuts a rectangle to the target and merges it with the parts it overlaps. After a merge the
  // search starts over, because the larger rectangle may now reach parts already passed.
  auto add = [&](SDL_Rect r) {
    if (!SDL_IntersectRect(&r, &whole, &r)) return;
    for (size_t k = 0; k < parts.size();) {
      if (SDL_HasIntersection(&r, &parts[k])) {
        SDL_UnionRect(&r, &parts[k], &r);
        parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(k));
        k = 0;
      } else {
        ++k;
      }
    }
    parts.push_back(r);
  };
  for (size_t i = 0; i < end; ++i) {
    if (now[i] == was[i]) continue;
    SDL_Rect a, b;
    if (!Bounds(now[i], &a) || !Bounds(was[i], &b)) return false;
    // Both places need drawing: the old one to uncover what was behind it, the new one to show the
    // change.
    add(a);
    add(b);
    if (parts.size() > kMaxParts) return false;
  }
  for (SDL_Rect& p : parts) {
    // Repeated until a pass adds nothing, since a part grown around one scaled picture may now
    // reach another. Clears, clips and unscaled commands can be cut anywhere and do not make it
    // grow.
    for (bool grew = true; grew;) {
      grew = false;
      for (size_t i = 0; i < end; ++i) {
        const DrawCommand& c = now[i];
        SDL_Rect r, both;
        if (c.op == DrawCommand::Op::Clear || c.op == DrawCommand::Op::Clip || c.unscaled) continue;
        if (!Bounds(c, &r) || !SDL_HasIntersection(&r, &p)) continue;
        SDL_UnionRect(&p, &r, &both);
        if (both.x != p.x || both.y != p.y || both.w != p.w || both.h != p.h) p = both, grew = true;
      }
    }
    // Reaching past the target, it would be clipped after all.
    if (p.x < 0 || p.y < 0 || p.x + p.w > ow || p.y + p.h > oh) return false;
  }
  // Summed in 64 bits so that the products cannot overflow. On a 1000 x 2000 target the parts may
  // cover 500,000 pixels together.
  int64_t area = 0;
  for (const SDL_Rect& p : parts) area += static_cast<int64_t>(p.w) * p.h;
  return area * 4 <= static_cast<int64_t>(ow) * oh;
}

// A frame that changed in a few small places is drawn again only there, over the last frame.
bool Renderer::DrawChangedPart(const DrawList& list) {
  // Commands are compared index by index, so the lists must be equally long, and the last frame's
  // pixels must still be there to draw over.
  if (!caching_ || !retained_ || list.size() != shown_.size()) return false;
  if (!ChangedParts(list, shown_, list.size())) return false;
  for (const SDL_Rect& p : parts_) RunPart(list, p, list.size());
  return true;
}

// Replays the first `end` commands confined to one rectangle: each clip in the list is cut down to
// the part, and commands that do not touch what remains are skipped. The clip is removed again at
// the end.
void Renderer::RunPart(const DrawList& list, const SDL_Rect& part, size_t end) {
  SDL_RenderSetClipRect(sdl_, &part);
  SDL_Rect clip = part;
  bool hidden = false;  // the list's clip leaves nothing of the part
  for (size_t i = 0; i < end; ++i) {
    const DrawCommand& c = list[i];
    switch (c.op) {
      case DrawCommand::Op::Clear:
        // A clear fills the part alone: the same pixels RenderClear gives.
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl_, c.r, c.g, c.b, c.a);
        SDL_RenderSetClipRect(sdl_, &part);
        SDL_RenderFillRect(sdl_, &part);
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
        clip = part, hidden = false;
        break;
      case DrawCommand::Op::Clip: {
        SDL_Rect r{c.sx, c.sy, c.sw, c.sh};
        clip = part;
        // A clip that misses the part hides everything up to the next clip or clear. A clip
        // command without a rectangle opens the whole part again.
        hidden = c.hasSrc && !SDL_IntersectRect(&r, &part, &clip);
        if (!hidden) SDL_RenderSetClipRect(sdl_, &clip);
        break;
      }
      default: {
        SDL_Rect r;
        if (hidden || !Bounds(c, &r) || !SDL_HasIntersection(&r, &clip)) break;
        Do(c);
      }
    }
  }
  SDL_RenderSetClipRect(sdl_, nullptr);
}

// Replays the commands from `from` up to, but not including, `to`. A run may start in the middle
// of a list, after a kept picture was copied, so the last clip before it has to be found and set
// again.
void Renderer::Run(const DrawList& list, size_t from, size_t to) {
  // The clip in force where the run starts.
  SDL_RenderSetClipRect(sdl_, nullptr);
  // Testing before decrementing lets the unsigned index reach 0 without wrapping, and skips the
  // search when from is 0.
  for (size_t i = from; i-- > 0;)
    if (list[i].op == DrawCommand::Op::Clip) {
      const DrawCommand& c = list[i];
      SDL_Rect r{c.sx, c.sy, c.sw, c.sh};
      SDL_RenderSetClipRect(sdl_, c.hasSrc ? &r : nullptr);
      break;
    }
  for (size_t i = from; i < to; ++i) Do(list[i]);
}

void Renderer::Do(const DrawCommand& c) {
  switch (c.op) {
    case DrawCommand::Op::Clear:
      SDL_SetRenderDrawColor(sdl_, c.r, c.g, c.b, c.a);
      SDL_RenderSetClipRect(sdl_, nullptr);
      SDL_RenderClear(sdl_);
      break;
    case DrawCommand::Op::Copy:
    case DrawCommand::Op::CopyEx: {
      // Colour and alpha stay with the texture after a copy, so they are set each time; otherwise
      // it would be drawn in the tint of its previous use.
      SDL_SetTextureColorMod(c.texture, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(c.texture, c.a);
      // Without a source rectangle the whole texture is copied. The null centre passed to SDL
      // turns the picture about the middle of dst, which Bounds counts on.
      SDL_Rect src{c.sx, c.sy, c.sw, c.sh};
      SDL_FRect dst{c.dx, c.dy, c.dw, c.dh};
      if (c.op == DrawCommand::Op::Copy)
        SDL_RenderCopyF(sdl_, c.texture, c.hasSrc ? &src : nullptr, &dst);
      else
        SDL_RenderCopyExF(sdl_, c.texture, c.hasSrc ? &src : nullptr, &dst, c.angle, nullptr,
                          static_cast<SDL_RendererFlip>(c.flip));
      break;
    }
    case DrawCommand::Op::Fill: {
      SDL_SetRenderDrawColor(sdl_, c.r, c.g, c.b, c.a);
      SDL_FRect r{c.dx, c.dy, c.dw, c.dh};
      SDL_RenderFillRectF(sdl_, &r);
      break;
    }
    case DrawCommand::Op::Clip: {
      SDL_Rect r{c.sx, c.sy, c.sw, c.sh};
      SDL_RenderSetClipRect(sdl_, c.hasSrc ? &r : nullptr);
      break;
    }
  }
}

// Adds a command to the list, shifted into the game's part of the window. Clips are left alone
// because SetClip has already moved them.
void Renderer::Push(DrawCommand c) {
  if (inView_ && c.op != DrawCommand::Op::Clip) c.dx += view_.x, c.dy += view_.y;
  if (c.op == DrawCommand::Op::Fill) {
    c.unscaled = true;
  } else if ((c.op == DrawCommand::Op::Copy || c.op == DrawCommand::Op::CopyEx) && c.angle == 0) {
    // Sizes are cut to whole pixels as in Bounds, so a 64 pixel texture drawn 64.5 wide still
    // counts as unscaled. ChangedParts uses the mark to decide which copies it may cut through.
    int w = c.sw, h = c.sh;
    if (!c.hasSrc) SDL_QueryTexture(c.texture, nullptr, nullptr, &w, &h);
    c.unscaled = w == static_cast<int>(c.dw) && h == static_cast<int>(c.dh);
  }
  list_.push_back(c);
}

// src is null for the whole texture or points at x, y, width and height. A white texture becomes a
// fill in the tint's colour; one drawn 0.6 pixels wide stays a copy, since 0.6 is cut to 0.
void Renderer::PushCopy(SDL_Texture* tex, const int* src, float x, float y, float w, float h, uint8_t r, uint8_t g,
                        uint8_t b, uint8_t a) {
  DrawCommand c;
  // SDL fills at least one pixel where a copy of less than one draws nothing.
  c.op = caching_ && white_.count(tex) && static_cast<int>(w) >= 1 && static_cast<int>(h) >= 1 ? DrawCommand::Op::Fill
                                                                                               : DrawCommand::Op::Copy;
  c.texture = tex;
  if (src) c.hasSrc = true, c.sx = src[0], c.sy = src[1], c.sw = src[2], c.sh = src[3];
  c.dx = x, c.dy = y, c.dw = w, c.dh = h;
  c.r = r, c.g = g, c.b = b, c.a = a;
  Push(c);
}

// Returns the output as ARGB rows of w pixels without padding, or an empty vector when they cannot
// be read.
std::vector<uint32_t> Renderer::ReadPixels() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl_, &w, &h);
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  SDL_RenderFlush(sdl_);
  if (SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) != 0) pixels.clear();
  return pixels;
}

// Draws a new frame before saving. Off screen, surface_ already is the picture and stays with the
// renderer; a window's pixels are read into a temporary surface, which is freed whether or not the
// file could be written.
bool Renderer::SavePng(Engine& engine, const std::string& path) {
  DrawFrame(engine);
  // SDL may hold drawing back to run it in batches; flushing puts it into the surface before that
  // is written out.
  SDL_RenderFlush(sdl_);
  int w = engine.WindowWidth(), h = engine.WindowHeight();
  SDL_Surface* shot = surface_;
  bool owned = false;
  if (window_) {
    shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!shot || SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) != 0) {
      LogError(std::string("cannot read the window's pixels: ") + SDL_GetError());
      if (shot) SDL_FreeSurface(shot);
      return false;
    }
    owned = true;
  }
  bool ok = IMG_SavePNG(shot, path.c_str()) == 0;
  if (!ok) LogError("cannot write " + path + ": " + IMG_GetError());
  if (owned) SDL_FreeSurface(shot);
  if (ok) LogInfo("screenshot " + path);
  return ok;
}

// Empties SDL's event queue, with pointer places converted to the game's screen. The conversion
// lambdas capture by reference, so the sizes measured again after a resize apply to the events
// that follow in the same loop.
void Renderer::PumpEvents(Engine& engine) {
  if (!window_) return;
  int ww = 1, wh = 1, ow = 1, oh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(sdl_, &ow, &oh);
  // Window units to pixels (more than one on a high-density display), then to the game's screen.
  float sx = static_cast<float>(ow) / std::max(1, ww), sy = static_cast<float>(oh) / std::max(1, wh);
  // Mouse places come in window units: a 500 unit wide window with 1000 pixels gives sx 2, so x
  // 100 is pixel 200.
  auto mouse = [&](int x, int y) { return engine.WindowToScreen({x * sx, y * sy}); };
  // Finger places come as fractions of the window, so they are multiplied by the output size
  // directly.
  auto finger = [&](float x, float y) { return engine.WindowToScreen({x * ow, y * oh}); };
  Input& in = engine.input();
  Window& window = engine.window();
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT: engine.RequestQuit(); break;
      case SDL_MOUSEBUTTONDOWN:
        // SDL also turns touches into mouse events. They are left out by their device id, or one
        // tap would press twice.
        if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
          in.PointerDown(0, mouse(ev.button.x, ev.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which != SDL_TOUCH_MOUSEID) in.PointerMove(0, mouse(ev.motion.x, ev.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
          in.PointerUp(0, mouse(ev.button.x, ev.button.y));
        break;
      case SDL_MOUSEWHEEL: {
        if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
        // With flipped scrolling SDL reports the opposite signs, which this turns back.
        float dir = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        in.Wheel(mouse(ev.wheel.mouseX, ev.wheel.mouseY), {ev.wheel.preciseX * dir, ev.wheel.preciseY * dir});
        break;
      }
      case SDL_FINGERDOWN:
        in.SetTouchSupported(true);
        // Pointer 0 is the mouse, so finger ids are moved up by one: finger 0 becomes pointer 1.
        in.PointerDown(static_cast<int>(ev.tfinger.fingerId) + 1, finger(ev.tfinger.x, ev.tfinger.y));
        break;
      case SDL_FINGERMOTION:
        in.PointerMove(static_cast<int>(ev.tfinger.fingerId) + 1, finger(ev.tfinger.x, ev.tfinger.y));
        break;
      case SDL_FINGERUP:
        in.PointerUp(static_cast<int>(ev.tfinger.fingerId) + 1, finger(ev.tfinger.x, ev.tfinger.y));
        break;
      case SDL_TEXTINPUT: UIInputField::TypeText(ev.text.text); break;
      case SDL_KEYDOWN: {
        const Uint16 mod = ev.key.keysym.mod;
        // Either the left or the right modifier key sets its flag.
        KeyPress key{ev.key.keysym.sym, (mod & KMOD_CTRL) != 0, (mod & KMOD_SHIFT) != 0, (mod & KMOD_ALT) != 0};
        // A text field being edited takes its keys (held ones repeating); the game gets the rest.
        if (!UIInputField::TakeKey(key) && !ev.key.repeat) in.KeyDown(key);
        break;
      }
      case SDL_KEYUP:
        // The down arrow is the one key whose release is passed on.
        if (ev.key.keysym.sym == SDLK_DOWN) in.KeyReleased(Key::Down);
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        // The GPU lost what was drawn into textures.
        ClearTextures();
        Invalidate();
        break;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_EXPOSED: Invalidate(); break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            SDL_GetRendererOutputSize(sdl_, &ow, &oh);
            SDL_GetWindowSize(window_, &ww, &wh);
            sx = static_cast<float>(ow) / std::max(1, ww), sy = static_cast<float>(oh) / std::max(1, wh);
            engine.SetScreenSize(ow, oh);
            window.Resized(ww, wh);
            // Rasters and texts are made for the size they are drawn at, so those of the old
            // screen size are let go.
            ClearTextures();
            break;
          case SDL_WINDOWEVENT_MOVED: window.Moved(ev.window.data1, ev.window.data2); break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
          case SDL_WINDOWEVENT_MINIMIZED:
            // Losing the focus and being minimised both pause, so the callback can run twice in a
            // row with the same value.
            if (engine.onApplicationPause) engine.onApplicationPause(true);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_RESTORED:
            if (engine.onApplicationPause) engine.onApplicationPause(false);
            break;
        }
        break;
      default: break;
    }
  }
}

// Returns the sprite's texture for a scale rounded up to quarters between 0.25 and 8, so nearby
// sizes share one raster. A scale of 1.3 becomes ceil(5.2) / 4 = 1.5, and the key ends in @6. The
// texture stays owned by the cache.
SDL_Texture* Renderer::TextureFor(const Sprite* sprite, float rasterScale, float* usedScale) {
  float bucket = std::max(0.25f, std::ceil(rasterScale * 4.0f) / 4.0f);
  bucket = std::min(bucket, 8.0f);
  *usedScale = bucket;
  // Looked up without making a string each frame.
  lookup_.assign(sprite->file).append("@").append(std::to_string(static_cast<int>(bucket * 4)));
  if (auto it = textures_.find(std::string_view(lookup_)); it != textures_.end()) return it->second;
  const std::string key = lookup_;
  SDL_Surface* surf = nullptr;
  if (sprite->svg) {
    SDL_RWops* rw = SDL_RWFromFile(sprite->file.c_str(), "rb");
    if (rw) {
      int w = std::max(1, static_cast<int>(std::lround(sprite->size.x * bucket)));
      int h = std::max(1, static_cast<int>(std::lround(sprite->size.y * bucket)));
      surf = IMG_LoadSizedSVG_RW(rw, w, h);
      SDL_RWclose(rw);
    }
  } else {
    surf = IMG_Load(sprite->file.c_str());
  }
  SDL_Texture* tex = nullptr;
  if (!surf) {
    LogWarn("cannot rasterise " + sprite->file + ": " + IMG_GetError());
  } else {
    // Looked at now because the surface is freed as soon as the texture is made.
    const bool white = OpaqueWhite(surf);
    tex = SDL_CreateTextureFromSurface(sdl_, surf);
    SDL_FreeSurface(surf);
    if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    if (tex && white) white_.insert(tex);
  }
  // Null is stored too, so a file that cannot be loaded is tried and logged once per scale step,
  // not in each frame.
  textures_[key] = tex;
  return tex;
}

// An unturned white sprite is pushed as a plain copy, which may become a fill. An unturned one
// that is scaled or mirrored is taken from pictures_. The rest, including a picture that is not
// made yet, go out as a CopyEx command that SDL scales and turns itself.
void Renderer::DrawSprite(const Sprite* sprite, Vec2 center, Vec2 size, float rotation, bool flipX, bool flipY,
                          Color color) {
  if (!sprite || size.x <= 0 || size.y <= 0 || color.a <= 0) return;
  float used = 1;
  // The larger of the two axis scales picks the raster, so that neither axis has to be enlarged
  // until the scale limit is reached.
  SDL_Texture* tex = TextureFor(sprite, std::max(size.x / sprite->size.x, size.y / sprite->size.y), &used);
  if (!tex) return;
  SDL_FRect dst = CenterRect(center, size);
  if (caching_ && rotation == 0 && white_.count(tex)) {
    PushCopy(tex, nullptr, dst.x, dst.y, dst.w, dst.h, U8(color.r), U8(color.g), U8(color.b), U8(color.a));
    return;
  }
  if (caching_ && targets_ && rotation == 0) {
    // Drawn at a size other than its raster's, or mirrored: scaled (and mirrored) once into a
    // picture of the drawn size (whole pixels, as SDL places it), which SDL then blends to the
    // same pixels as a plain copy.
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    const int iw = static_cast<int>(dst.w), ih = static_cast<int>(dst.h);
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    if (iw > 0 && ih > 0 && (iw != tw || ih != th || flip)) {
      // The first letter keeps the three kinds of composed picture apart: P here, S for panels, T
      // for outlines. The rest is raw bytes, zeros included, which is why lengths are passed.
      key_.assign("P");
      key_.append(reinterpret_cast<const char*>(&tex), sizeof tex);
      for (int v : {iw, ih, flip}) key_.append(reinterpret_cast<const char*>(&v), sizeof v);
      // SDL mirrors by way of an ARGB8888 picture of its own and scales a plain copy in the
      // source's format: the picture is made in the same one.
      const Uint32 format = flip ? static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888) : FormatOf(tex);
      const PictureCache::Picture* pic = pictures_.Get(key_, iw, ih, format, {}, [&] {
        // Blending is off so that the source's own alpha lands in the picture unchanged, and the
        // tint is reset because the last copy may have left one. Blending must be back on
        // afterwards, as other commands copy this texture directly.
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        if (flip)
          SDL_RenderCopyEx(sdl_, tex, nullptr, nullptr, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        else
          SDL_RenderCopy(sdl_, tex, nullptr, nullptr);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
      });
      if (pic) {
        PushCopy(pic->texture, nullptr, dst.x, dst.y, static_cast<float>(iw), static_cast<float>(ih), U8(color.r),
                 U8(color.g), U8(color.b), U8(color.a));
        return;
      }
    }
  }
  DrawCommand c;
  c.op = DrawCommand::Op::CopyEx;
  c.texture = tex;
  c.dx = dst.x, c.dy = dst.y, c.dw = dst.w, c.dh = dst.h;
  // SDL turns clockwise for positive angles, hence the sign.
  c.angle = -rotation;
  c.flip = static_cast<uint8_t>((flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0));
  c.r = U8(color.r), c.g = U8(color.g), c.b = U8(color.b), c.a = U8(color.a);
  Push(c);
}

// Cuts the sprite into three by three pieces along its borders, stored as left, bottom, right,
// top. Corners are drawn at borderScale, while the edges and the middle stretch to fill the size.
void Renderer::DrawSliced(const Sprite* sprite, Vec2 center, Vec2 size, float borderScale, Color color) {
  if (!sprite || size.x <= 0 || size.y <= 0 || color.a <= 0) return;
  float used = 1;
  SDL_Texture* tex = TextureFor(sprite, borderScale, &used);
  if (!tex) return;
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  // Source borders in texture pixels, destination borders in screen pixels.
  float sl = sprite->border[0] * used, sb = sprite->border[1] * used, sr = sprite->border[2] * used,
        st = sprite->border[3] * used;
  float dl = sprite->border[0] * borderScale, db = sprite->border[1] * borderScale,
        dr = sprite->border[2] * borderScale, dt = sprite->border[3] * borderScale;
  // Borders that do not fit are shrunk: 20 + 20 in a panel 30 wide give k = 0.75 and 15 each. One
  // factor for both axes keeps the corners in proportion.
  float k = std::min({1.0f, size.x / std::max(1.0f, dl + dr), size.y / std::max(1.0f, dt + db)});
  dl *= k, dr *= k, dt *= k, db *= k;
  float x0 = center.x - size.x / 2, y0 = center.y - size.y / 2;
  // Whole-pixel edges shared by neighbouring pieces, so no seam shows at any scale.
  auto px = [](float v) { return static_cast<int>(std::lround(v)); };
  int sx[4] = {0, px(sl), px(tw - sr), tw};
  int sy[4] = {0, px(st), px(th - sb), th};
  // With x0 = 10.4, a width of 50 and borders of 8, the edges are 10, 18, 52 and 60. Each piece
  // ends exactly where the next one starts.
  int dx[4] = {px(x0), px(x0 + dl), px(x0 + size.x - dr), px(x0 + size.x)};
  int dy[4] = {px(y0), px(y0 + dt), px(y0 + size.y - db), px(y0 + size.y)};
  const uint8_t r = U8(color.r), g = U8(color.g), b = U8(color.b), a = U8(color.a);
  // The nine pieces, each at (ox, oy) plus its place; none of them overlap.
  auto pieces = [&](int ox, int oy, auto&& copy) {
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        int src[4] = {sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
        int dst[4] = {dx[i] - ox, dy[j] - oy, dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
        // Leaves out empty rows and columns, as on a side where the sprite has no border.
        if (src[2] <= 0 || src[3] <= 0 || dst[2] <= 0 || dst[3] <= 0) continue;
        copy(src, dst);
      }
  };
  // White panels skip this, because PushCopy can turn their pieces into fills.
  if (caching_ && targets_ && !white_.count(tex)) {
    // The panel at its drawn size: the pieces copied as they are into a clear picture, which is
    // then blended as the pieces would have been.
    key_.assign("S");
    key_.append(reinterpret_cast<const char*>(&tex), sizeof tex);
    // Destination edges go in relative to the panel's corner, so a panel that moves by whole
    // pixels keeps its picture. The tint is left out because it is applied when the picture is
    // copied.
    for (int v : {sx[1], sx[2], sx[3], sy[1], sy[2], sy[3], dx[1] - dx[0], dx[2] - dx[0], dx[3] - dx[0], dy[1] - dy[0],
                  dy[2] - dy[0], dy[3] - dy[0]})
      key_.append(reinterpret_cast<const char*>(&v), sizeof v);
    const PictureCache::Picture* pic = pictures_.Get(key_, dx[3] - dx[0], dy[3] - dy[0], FormatOf(tex), {}, [&] {
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
      SDL_SetTextureColorMod(tex, 255, 255, 255);
      SDL_SetTextureAlphaMod(tex, 255);
      pieces(dx[0], dy[0], [&](const int* src, const int* dst) {
        SDL_Rect s{src[0], src[1], src[2], src[3]}, d{dst[0], dst[1], dst[2], dst[3]};
        SDL_RenderCopy(sdl_, tex, &s, &d);
      });
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    });
    if (pic) {
      PushCopy(pic->texture, nullptr, static_cast<float>(dx[0]), static_cast<float>(dy[0]), static_cast<float>(pic->w),
               static_cast<float>(pic->h), r, g, b, a);
      return;
    }
  }
  pieces(0, 0, [&](const int* src, const int* dst) {
    PushCopy(tex, src, static_cast<float>(dst[0]), static_cast<float>(dst[1]), static_cast<float>(dst[2]),
             static_cast<float>(dst[3]), r, g, b, a);
  });
}

// Shows the left part of a sprite by cutting source and destination alike, so nothing is squeezed:
// with fill 0.5, a 64 pixel texture drawn 100 wide gives its first 32 columns over 50 pixels. At
// least one source column is used for very small fills.
void Renderer::DrawFilled(const Sprite* sprite, Vec2 center, Vec2 size, float fill, Color color) {
  fill = std::clamp(fill, 0.0f, 1.0f);
  if (!sprite || fill <= 0) return;
  float used = 1;
  SDL_Texture* tex = TextureFor(sprite, std::max(size.x / sprite->size.x, size.y / sprite->size.y), &used);
  if (!tex) return;
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  int src[4] = {0, 0, std::max(1, static_cast<int>(tw * fill)), th};
  PushCopy(tex, src, center.x - size.x / 2, center.y - size.y / 2, size.x * fill, size.y, U8(color.r), U8(color.g),
           U8(color.b), U8(color.a));
}

void Renderer::FillRect(Vec2 center, Vec2 size, Color color) {
  SDL_FRect r = CenterRect(center, size);
  DrawCommand c;
  c.op = DrawCommand::Op::Fill;
  c.dx = r.x, c.dy = r.y, c.dw = r.w, c.dh = r.h;
  c.r = U8(color.r), c.g = U8(color.g), c.b = U8(color.b), c.a = U8(color.a);
  Push(c);
}

void Renderer::SetClip(const std::optional<Rect>& r) {
  int rect[4] = {0, 0, 0, 0};
  bool clipped = r.has_value();
  if (r)
    rect[0] = static_cast<int>(r->x), rect[1] = static_cast<int>(r->y), rect[2] = static_cast<int>(std::ceil(r->w)),
    rect[3] = static_cast<int>(std::ceil(r->h));
  if (inView_) {
    // The game's rectangles, moved to its part of the window and kept within it.
    if (!clipped) rect[2] = view_.w, rect[3] = view_.h;
    // The clip is cut to the view and then moved by its corner. In a view at x 300 that is 400
    // wide, a clip from 350 with width 100 becomes 650 with width 50. One wholly outside ends up
    // with size 0.
    int x0 = std::max(0, rect[0]), y0 = std::max(0, rect[1]);
    int x1 = std::min(view_.w, rect[0] + rect[2]), y1 = std::min(view_.h, rect[1] + rect[3]);
    rect[0] = view_.x + x0, rect[1] = view_.y + y0, rect[2] = std::max(0, x1 - x0), rect[3] = std::max(0, y1 - y0);
    clipped = true;
  }
  // Only changes go into the list.
  if (recordedClip_ == clipped && std::equal(rect, rect + 4, recordedClipRect_)) return;
  recordedClip_ = clipped;
  std::copy(rect, rect + 4, recordedClipRect_);
  DrawCommand c;
  c.op = DrawCommand::Op::Clip;
  // A clip command keeps its rectangle in the source fields; without hasSrc it means no clip at
  // all.
  c.hasSrc = clipped;
  c.sx = rect[0], c.sy = rect[1], c.sw = rect[2], c.sh = rect[3];
  Push(c);
}

// Renders a text once in white and leaves colouring to the copy, so the colour is not part of the
// key. The separator is needed: without it "a1" at 20 pixels and "a" at 120 would share one key. A
// wrapPx of 0 means no wrapping.
SDL_Texture* Renderer::TextTexture(const std::string& text, int px, bool bold, int wrapPx, int align, int* w, int* h) {
  bool cjk = Fonts::NeedsCjk(text);
  lookup_.assign(text).append("\x1f").append(std::to_string(px)).append(bold ? "b" : "r");
  lookup_.append(std::to_string(wrapPx)).append("a").append(std::to_string(align));
  if (auto it = texts_.find(std::string_view(lookup_)); it != texts_.end()) {
    *w = it->second.second.first;
    *h = it->second.second.second;
    return it->second.first;
  }
  TTF_Font* font = Fonts::Get(px, bold, cjk);
  SDL_Texture* tex = nullptr;
  *w = *h = 0;
  if (font && !text.empty()) {
    SDL_Color white{255, 255, 255, 255};
    TTF_SetFontWrappedAlign(font, align);
    SDL_Surface* s = wrapPx > 0 ? TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, wrapPx)
                                : TTF_RenderUTF8_Blended(font, text.c_str(), white);
    if (s) {
      tex = SDL_CreateTextureFromSurface(sdl_, s);
      *w = s->w;
      *h = s->h;
      textBytes_ += static_cast<size_t>(s->w) * s->h * 4;
      SDL_FreeSurface(s);
      if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    }
  }
  // Empty texts and failures are stored as null too, so they are not tried again until the cache
  // is cleared.
  texts_[lookup_] = {tex, {*w, *h}};
  return tex;
}

// Measures by rendering, so the texture is already cached when the same text is drawn unwrapped
// and left-aligned at that size.
Vec2 Renderer::MeasureText(const std::string& text, int px, bool bold) {
  int w = 0, h = 0;
  TextTexture(text, px, bold, 0, TTF_WRAPPED_ALIGN_LEFT, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

// Fits one text into its frame and pushes the outline, if there is one, before the text so that
// the text lies on top. Sizes go from canvas units to pixels first; the font follows the frame's
// vertical scale.
void Renderer::DrawTextBox(const UIText& t, const UIFrame& frame, float alpha) {
  if (t.text.empty()) return;
  float canvasScale = UILayout::CanvasScale();
  Vec2 fs = frame.toCanvas.ScaleFactors();
  float scale = canvasScale * fs.y;
  Rect lr = frame.LocalRect();
  float boxW = lr.w * fs.x * canvasScale, boxH = lr.h * fs.y * canvasScale;
  int px = std::max(4, static_cast<int>(std::lround(t.fontSize * scale)));
  int wrap = t.wrap ? std::max(1, static_cast<int>(boxW)) : 0;
  int w = 0, h = 0;
  int align = t.align == UIText::Align::Center  ? TTF_WRAPPED_ALIGN_CENTER
              : t.align == UIText::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                : TTF_WRAPPED_ALIGN_LEFT;
  SDL_Texture* tex = TextTexture(t.text, px, t.bold, wrap, align, &w, &h);
  if (!tex || w == 0) return;
  float k = 1;
  // A text 300 wide in a box of 200 gets k = 2/3, so 40 pixels of height become about 27. It is
  // never enlarged, and a box without area is ignored.
  if (t.shrinkToFit && boxW > 0 && boxH > 0) k = std::min({1.0f, boxW / w, boxH / h});
  float dw = w * k, dh = h * k;
  // c is the middle of the box on the screen, where y runs downwards. Centring is the starting
  // point, and the other alignments move the text to the box's edges.
  Vec2 c = UILayout::CanvasToScreen(frame.toCanvas.Apply({lr.x + lr.w / 2, lr.y + lr.h / 2}));
  float x = c.x - dw / 2, y = c.y - dh / 2;
  if (t.align == UIText::Align::Left) x = c.x - boxW / 2;
  if (t.align == UIText::Align::Right) x = c.x + boxW / 2 - dw;
  if (t.valign == UIText::VAlign::Top) y = c.y - boxH / 2;
  if (t.valign == UIText::VAlign::Bottom) y = c.y + boxH / 2 - dh;
  float a = t.color.a * alpha;
  if (t.outlineWidth > 0 && t.outlineColor.a > 0) {
    float o = std::max(1.0f, t.outlineWidth * scale);
    const uint8_t r = U8(t.outlineColor.r), g = U8(t.outlineColor.g), b = U8(t.outlineColor.b);
    // Uses the text's final alpha, so the outline fades together with the text.
    const uint8_t oa = U8(t.outlineColor.a * a);
    static const float dirs[8][2] = {{1, 0},       {-1, 0},       {0, 1},        {0, -1},
                                     {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}};
    const PictureCache::Picture* pic = nullptr;
    int ox[8], oy[8], minX = 0, minY = 0, maxX = 0, maxY = 0;
    // Whole pixels, as SDL places each copy: the copies' offsets from the text's own place.
    const int bx = static_cast<int>(x), by = static_cast<int>(y);
    const int iw = static_cast<int>(dw), ih = static_cast<int>(dh);
    if (caching_ && targets_) {
      for (int i = 0; i < 8; ++i) {
        // The offset is the difference of two cut positions, not a cut offset: with x 10.6 and o
        // 2, the left copy goes from 8.6 to 8, which is -2 from bx, and the left diagonals go from
        // 9.2 to 9, which is -1.
        ox[i] = static_cast<int>(x + dirs[i][0] * o) - bx;
        oy[i] = static_cast<int>(y + dirs[i][1] * o) - by;
        minX = std::min(minX, ox[i]), maxX = std::max(maxX, ox[i]);
        minY = std::min(minY, oy[i]), maxY = std::max(maxY, oy[i]);
      }
      // The eight copies of the outline blended once into a picture of their own.
      key_.assign("T");
      key_.append(reinterpret_cast<const char*>(&tex), sizeof tex);
      // Colour and alpha are in the key because they are drawn into this picture; a fading outline
      // therefore asks for a new key at each step.
      for (int v : {iw, ih, static_cast<int>(r), static_cast<int>(g), static_cast<int>(b), static_cast<int>(oa)})
        key_.append(reinterpret_cast<const char*>(&v), sizeof v);
      key_.append(reinterpret_cast<const char*>(ox), sizeof ox);
      key_.append(reinterpret_cast<const char*>(oy), sizeof oy);
      // The picture grows by the spread of the offsets: 100 wide with offsets from -2 to 2 makes
      // 104. It is cleared to the outline's colour at zero alpha, so that soft edges do not blend
      // towards black.
      pic = pictures_.Get(key_, iw + maxX - minX, ih + maxY - minY, FormatOf(tex), {r, g, b, 0}, [&] {
        SDL_SetTextureColorMod(tex, r, g, b);
        SDL_SetTextureAlphaMod(tex, oa);
        for (int i = 0; i < 8; ++i) {
          SDL_Rect d{ox[i] - minX, oy[i] - minY, iw, ih};
          SDL_RenderCopy(sdl_, tex, nullptr, &d);
        }
      });
    }
    if (pic) {
      // Copied without a tint, as the outline's colour is already in it.
      PushCopy(pic->texture, nullptr, static_cast<float>(bx + minX), static_cast<float>(by + minY),
               static_cast<float>(pic->w), static_cast<float>(pic->h), 255, 255, 255, 255);
    } else {
      // While the picture is not made yet, or cannot be, the eight copies go into the list one by
      // one.
      for (auto& d : dirs) PushCopy(tex, nullptr, x + d[0] * o, y + d[1] * o, dw, dh, r, g, b, oa);
    }
  }
  PushCopy(tex, nullptr, x, y, dw, dh, U8(t.color.r), U8(t.color.g), U8(t.color.b), U8(a));
}

// Collects the visible sprites and grids of the whole node tree, sorts them by their order and
// pushes them through DrawSprite. Nothing is drawn without a main camera.
void Renderer::DrawWorld(Engine& engine) {
  Camera* cam = Camera::main();
  if (!cam) return;
  struct Item {
    int order;
    bool fixed;
    SpriteRenderer* sr;
    SpriteGrid* grid;
  };
  std::vector<Item> items;
  std::function<void(Node&, bool)> walk = [&](Node& n, bool fixed) {
    // Returning here leaves out the node's children as well.
    if (n.destroyed() || !n.activeSelf()) return;
    if (UILayout::CanvasRoot(&n) == &n) return;  // canvases draw separately
    for (auto& c : n.components()) {
      if (auto* sr = dynamic_cast<SpriteRenderer*>(c.get())) {
        if (sr->enabled && sr->sprite && sr->color.a > 0) items.push_back({sr->sortingOrder, fixed, sr, nullptr});
      } else if (auto* grid = dynamic_cast<SpriteGrid*>(c.get())) {
        if (grid->enabled && grid->color.a > 0) items.push_back({grid->sortingOrder, fixed, nullptr, grid});
      } else if (dynamic_cast<CachedLayer*>(c.get()) && c->enabled) {
        // Marks the components after this one on the node and everything below it. The flag is
        // passed by value, so siblings are not affected.
        fixed = true;
      }
    }
    for (size_t i = 0; i < n.children().size(); ++i) walk(*n.children()[i], fixed);
  };
  for (auto& r : engine.survivorRoots()) walk(*r, false);
  for (auto& r : engine.sceneRoots()) walk(*r, false);
  // A stable sort keeps tree order among equal orders, with the nodes that survive scene loads
  // first.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.order < b.order; });
  float ppu = cam->PixelsPerUnit();
  for (auto& it : items) {
    const size_t before = list_.size();
    if (it.sr) {
      Node* n = it.sr->node();
      Vec3 s = n->WorldScale();
      Vec2 size = it.sr->Size();
      Vec2 px{std::fabs(size.x * s.x) * ppu, std::fabs(size.y * s.y) * ppu};
      // A negative scale mirrors the sprite, so together with a set flip flag the two cancel out.
      DrawSprite(it.sr->sprite, cam->WorldToScreen(n->WorldPosition()), px, n->WorldRotation(),
                 it.sr->flipX != (s.x < 0), it.sr->flipY != (s.y < 0), it.sr->color);
    } else {
      Node* n = it.grid->node();
      const float rotation = n->WorldRotation();
      for (const SpriteGrid::Cell& cell : it.grid->cells) {
        if (!cell.sprite) continue;
        // As for a child node: its scale first, then the grid's node and its parents'.
        Vec3 s = cell.scale;
        for (const Node* p = n; p; p = p->parent())
          s = {s.x * p->localScale.x, s.y * p->localScale.y, s.z * p->localScale.z};
        // A cell without a positive size in both directions takes the sprite's own size.
        Vec2 size = cell.size.x > 0 && cell.size.y > 0 ? cell.size : cell.sprite->WorldSize();
        Vec2 px{std::fabs(size.x * s.x) * ppu, std::fabs(size.y * s.y) * ppu};
        DrawSprite(cell.sprite, cam->WorldToScreen(n->LocalToWorld(cell.position)), px, rotation, s.x < 0, s.y < 0,
                   it.grid->color);
      }
    }
    // DrawSprite may push nothing at all, so the mark goes on whatever was added since `before`.
    // Draw counts these marks to find how much of the list's start is worth keeping.
    for (size_t i = before; i < list_.size(); ++i) list_[i].fixed = it.fixed;
  }
}

// Draws the canvas's children, later ones on top. Graphics on the canvas node itself are not
// drawn, but its group's alpha applies to all the children.
void Renderer::DrawCanvas(Node& canvas) {
  UIFrame root = UILayout::RootFrame();
  float alpha = 1;
  if (auto* g = canvas.GetComponent<CanvasGroup>()) alpha = g->alpha;
  for (size_t i = 0; i < canvas.children().size(); ++i) {
    Node& child = *canvas.children()[i];
    if (child.destroyed() || !child.activeSelf()) continue;
    DrawUINode(child, UILayout::ChildFrame(root, &child), alpha, std::nullopt);
  }
}

// Draws the node's own graphics, then its children over them. Alphas multiply on the way down, so
// 0.5 inside 0.5 gives 0.25, and a nearly invisible node is skipped with its children. The clip is
// passed by value and set anew for each node, so a sibling after a masked node gets the wider clip
// back.
void Renderer::DrawUINode(Node& node, const UIFrame& frame, float alpha, std::optional<Rect> clip) {
  if (auto* g = node.GetComponent<CanvasGroup>()) alpha *= g->alpha;
  if (alpha <= 0.001f) return;
  SetClip(clip);
  for (auto& c : node.components())
    if (auto* g = dynamic_cast<UIGraphic*>(c.get()))
      if (g->enabled) g->Draw(*this, UIDrawContext{frame, alpha});
  // The mask is worked out after the node's own graphics are drawn, so it cuts only the children.
  if (node.GetComponent<UIMask>()) {
    Rect lr = frame.LocalRect();
    // Local y runs up and screen y down, so these are the top-left and bottom-right corners. The
    // minimum and the absolute value keep the rectangle valid when the frame is mirrored.
    Vec2 a = UILayout::CanvasToScreen(frame.toCanvas.Apply({lr.x, lr.y + lr.h}));
    Vec2 b = UILayout::CanvasToScreen(frame.toCanvas.Apply({lr.x + lr.w, lr.y}));
    Rect r{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    // Nested masks intersect: 0 to 100 and 80 to 200 leave 80 to 100. Without an overlap the size
    // is clamped to 0 instead of going negative.
    if (clip) {
      float x0 = std::max(r.x, clip->x), y0 = std::max(r.y, clip->y);
      float x1 = std::min(r.x + r.w, clip->x + clip->w), y1 = std::min(r.y + r.h, clip->y + clip->h);
      r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    clip = r;
  }
  for (size_t i = 0; i < node.children().size(); ++i) {
    Node& child = *node.children()[i];
    if (child.destroyed() || !child.activeSelf()) continue;
    DrawUINode(child, UILayout::ChildFrame(frame, &child), alpha, clip);
  }
}

}  // namespace rt
