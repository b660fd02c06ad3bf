#include "runtime/Renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/Camera.h"
#include "runtime/Engine.h"
#include "runtime/EventSystem.h"
#include "runtime/Fonts.h"
#include "runtime/Log.h"
#include "runtime/SpriteRenderer.h"
#include "runtime/UIGraphic.h"
#include "runtime/UIInputField.h"
#include "runtime/UITransform.h"

namespace rt {
namespace {
Uint8 U8(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
SDL_FRect CenterRect(Vec2 c, Vec2 s) { return {c.x - s.x / 2, c.y - s.y / 2, s.x, s.y}; }
}  // namespace

std::unique_ptr<Renderer> Renderer::Create(Engine& engine) {
  if (engine.backend() == Backend::None) return nullptr;
  auto r = std::make_unique<Renderer>();
  if (!r->Init(engine)) return nullptr;
  return r;
}

bool Renderer::Init(Engine& engine) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  IMG_Init(IMG_INIT_PNG);
  if (!TTF_WasInit()) TTF_Init();
  Fonts::Check();
  const auto& o = engine.options();
  if (engine.backend() == Backend::Window) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      LogError(std::string("cannot open a window: ") + SDL_GetError());
      return false;
    }
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      LogError(std::string("cannot open a window: ") + SDL_GetError());
      return false;
    }
    sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdl_) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl_) {
      LogError(std::string("cannot create a renderer: ") + SDL_GetError());
      return false;
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    engine.SetScreenSize(w, h);
  } else {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, o.width, o.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface_) {
      LogError(std::string("cannot create an off-screen picture: ") + SDL_GetError());
      return false;
    }
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdl_) {
      LogError(std::string("cannot create a software renderer: ") + SDL_GetError());
      return false;
    }
    engine.SetScreenSize(o.width, o.height);
  }
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  return true;
}

Renderer::~Renderer() {
  ClearTextures();
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (surface_) SDL_FreeSurface(surface_);
  if (window_) SDL_DestroyWindow(window_);
}

void Renderer::ClearTextures() {
  for (auto& [k, t] : textures_)
    if (t) SDL_DestroyTexture(t);
  textures_.clear();
  for (auto& [k, t] : texts_)
    if (t.first) SDL_DestroyTexture(t.first);
  texts_.clear();
}

void Renderer::Render(Engine& engine) {
  if (!window_) return;  // off-screen frames are drawn on demand
  DrawFrame(engine);
  SDL_RenderPresent(sdl_);
}

void Renderer::DrawFrame(Engine& engine) {
  Camera* cam = Camera::main();
  Color bg = cam ? cam->background : Color::Rgb(40, 44, 52);
  SDL_SetRenderDrawColor(sdl_, U8(bg.r), U8(bg.g), U8(bg.b), 255);
  SDL_RenderSetClipRect(sdl_, nullptr);
  SDL_RenderClear(sdl_);
  auto canvases = EventSystem::CanvasesInDrawOrder();
  for (Node* c : canvases)
    if (c->GetComponent<Canvas>()->mode == Canvas::Mode::Background) DrawCanvas(*c);
  DrawWorld(engine);
  for (Node* c : canvases)
    if (c->GetComponent<Canvas>()->mode == Canvas::Mode::Overlay) DrawCanvas(*c);
  SDL_RenderSetClipRect(sdl_, nullptr);
}

bool Renderer::SavePng(Engine& engine, const std::string& path) {
  DrawFrame(engine);
  int w = engine.ScreenWidth(), h = engine.ScreenHeight();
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

void Renderer::PumpEvents(Engine& engine) {
  if (!window_) return;
  int ww = 1, wh = 1, ow = 1, oh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(sdl_, &ow, &oh);
  float sx = static_cast<float>(ow) / std::max(1, ww), sy = static_cast<float>(oh) / std::max(1, wh);
  Input& in = engine.input();
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT: engine.RequestQuit(); break;
      case SDL_MOUSEBUTTONDOWN:
        if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
          in.PointerDown(0, {ev.button.x * sx, ev.button.y * sy});
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which != SDL_TOUCH_MOUSEID) in.PointerMove(0, {ev.motion.x * sx, ev.motion.y * sy});
        break;
      case SDL_MOUSEBUTTONUP:
        if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
          in.PointerUp(0, {ev.button.x * sx, ev.button.y * sy});
        break;
      case SDL_FINGERDOWN:
        in.SetTouchSupported(true);
        in.PointerDown(static_cast<int>(ev.tfinger.fingerId) + 1, {ev.tfinger.x * ow, ev.tfinger.y * oh});
        break;
      case SDL_FINGERMOTION:
        in.PointerMove(static_cast<int>(ev.tfinger.fingerId) + 1, {ev.tfinger.x * ow, ev.tfinger.y * oh});
        break;
      case SDL_FINGERUP:
        in.PointerUp(static_cast<int>(ev.tfinger.fingerId) + 1, {ev.tfinger.x * ow, ev.tfinger.y * oh});
        break;
      case SDL_TEXTINPUT: UIInputField::TypeText(ev.text.text); break;
      case SDL_KEYDOWN:
        switch (ev.key.keysym.sym) {
          case SDLK_BACKSPACE: UIInputField::Backspace(); break;
          case SDLK_RETURN:
          case SDLK_KP_ENTER: UIInputField::SubmitFocused(); break;
          case SDLK_ESCAPE: UIInputField::CancelFocused(); break;
          default: break;
        }
        break;
      case SDL_KEYUP:
        if (ev.key.keysym.sym == SDLK_DOWN) in.KeyReleased(Key::Down);
        break;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            SDL_GetRendererOutputSize(sdl_, &ow, &oh);
            engine.SetScreenSize(ow, oh);
            ClearTextures();
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
          case SDL_WINDOWEVENT_MINIMIZED:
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

SDL_Texture* Renderer::TextureFor(const Sprite* sprite, float rasterScale, float* usedScale) {
  float bucket = std::max(0.25f, std::ceil(rasterScale * 4.0f) / 4.0f);
  bucket = std::min(bucket, 8.0f);
  *usedScale = bucket;
  std::string key = sprite->file + "@" + std::to_string(static_cast<int>(bucket * 4));
  if (auto it = textures_.find(key); it != textures_.end()) return it->second;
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
    tex = SDL_CreateTextureFromSurface(sdl_, surf);
    SDL_FreeSurface(surf);
    if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  }
  textures_[key] = tex;
  return tex;
}

void Renderer::DrawSprite(const Sprite* sprite, Vec2 center, Vec2 size, float rotation, bool flipX, bool flipY,
                          Color color) {
  if (!sprite || size.x <= 0 || size.y <= 0 || color.a <= 0) return;
  float used = 1;
  SDL_Texture* tex = TextureFor(sprite, std::max(size.x / sprite->size.x, size.y / sprite->size.y), &used);
  if (!tex) return;
  SDL_SetTextureColorMod(tex, U8(color.r), U8(color.g), U8(color.b));
  SDL_SetTextureAlphaMod(tex, U8(color.a));
  SDL_FRect dst = CenterRect(center, size);
  int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  SDL_RenderCopyExF(sdl_, tex, nullptr, &dst, -rotation, nullptr, static_cast<SDL_RendererFlip>(flip));
}

void Renderer::DrawSliced(const Sprite* sprite, Vec2 center, Vec2 size, float borderScale, Color color) {
  if (!sprite || size.x <= 0 || size.y <= 0 || color.a <= 0) return;
  float used = 1;
  SDL_Texture* tex = TextureFor(sprite, borderScale, &used);
  if (!tex) return;
  SDL_SetTextureColorMod(tex, U8(color.r), U8(color.g), U8(color.b));
  SDL_SetTextureAlphaMod(tex, U8(color.a));
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  // Source borders in texture pixels, destination borders in screen pixels.
  float sl = sprite->border[0] * used, sb = sprite->border[1] * used, sr = sprite->border[2] * used,
        st = sprite->border[3] * used;
  float dl = sprite->border[0] * borderScale, db = sprite->border[1] * borderScale,
        dr = sprite->border[2] * borderScale, dt = sprite->border[3] * borderScale;
  float k = std::min({1.0f, size.x / std::max(1.0f, dl + dr), size.y / std::max(1.0f, dt + db)});
  dl *= k, dr *= k, dt *= k, db *= k;
  float x0 = center.x - size.x / 2, y0 = center.y - size.y / 2;
  // Whole-pixel edges shared by neighbouring pieces, so no seam shows at any scale.
  auto px = [](float v) { return static_cast<int>(std::lround(v)); };
  int sx[4] = {0, px(sl), px(tw - sr), tw};
  int sy[4] = {0, px(st), px(th - sb), th};
  int dx[4] = {px(x0), px(x0 + dl), px(x0 + size.x - dr), px(x0 + size.x)};
  int dy[4] = {px(y0), px(y0 + dt), px(y0 + size.y - db), px(y0 + size.y)};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      SDL_Rect src{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
      SDL_Rect dst{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
      if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) continue;
      SDL_RenderCopy(sdl_, tex, &src, &dst);
    }
}

void Renderer::DrawFilled(const Sprite* sprite, Vec2 center, Vec2 size, float fill, Color color) {
  fill = std::clamp(fill, 0.0f, 1.0f);
  if (!sprite || fill <= 0) return;
  float used = 1;
  SDL_Texture* tex = TextureFor(sprite, std::max(size.x / sprite->size.x, size.y / sprite->size.y), &used);
  if (!tex) return;
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  SDL_SetTextureColorMod(tex, U8(color.r), U8(color.g), U8(color.b));
  SDL_SetTextureAlphaMod(tex, U8(color.a));
  SDL_Rect src{0, 0, std::max(1, static_cast<int>(tw * fill)), th};
  SDL_FRect dst{center.x - size.x / 2, center.y - size.y / 2, size.x * fill, size.y};
  SDL_RenderCopyF(sdl_, tex, &src, &dst);
}

void Renderer::FillRect(Vec2 center, Vec2 size, Color color) {
  SDL_SetRenderDrawColor(sdl_, U8(color.r), U8(color.g), U8(color.b), U8(color.a));
  SDL_FRect r = CenterRect(center, size);
  SDL_RenderFillRectF(sdl_, &r);
}

void Renderer::SetClip(const std::optional<Rect>& r) {
  if (!r) {
    SDL_RenderSetClipRect(sdl_, nullptr);
    return;
  }
  SDL_Rect c{static_cast<int>(r->x), static_cast<int>(r->y), static_cast<int>(std::ceil(r->w)),
             static_cast<int>(std::ceil(r->h))};
  SDL_RenderSetClipRect(sdl_, &c);
}

SDL_Texture* Renderer::TextTexture(const std::string& text, int px, bool bold, int wrapPx, int align, int* w, int* h) {
  bool cjk = Fonts::NeedsCjk(text);
  std::string key = text + "\x1f" + std::to_string(px) + (bold ? "b" : "r") + std::to_string(wrapPx) + "a" +
                    std::to_string(align);
  if (auto it = texts_.find(key); it != texts_.end()) {
    *w = it->second.second.first;
    *h = it->second.second.second;
    return it->second.first;
  }
  if (texts_.size() > 600) {
    for (auto& [k, t] : texts_)
      if (t.first) SDL_DestroyTexture(t.first);
    texts_.clear();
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
      SDL_FreeSurface(s);
      if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    }
  }
  texts_[key] = {tex, {*w, *h}};
  return tex;
}

Vec2 Renderer::MeasureText(const std::string& text, int px, bool bold) {
  int w = 0, h = 0;
  TextTexture(text, px, bold, 0, TTF_WRAPPED_ALIGN_LEFT, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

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
  if (t.shrinkToFit && boxW > 0 && boxH > 0) k = std::min({1.0f, boxW / w, boxH / h});
  float dw = w * k, dh = h * k;
  Vec2 c = UILayout::CanvasToScreen(frame.toCanvas.Apply({lr.x + lr.w / 2, lr.y + lr.h / 2}));
  float x = c.x - dw / 2, y = c.y - dh / 2;
  if (t.align == UIText::Align::Left) x = c.x - boxW / 2;
  if (t.align == UIText::Align::Right) x = c.x + boxW / 2 - dw;
  if (t.valign == UIText::VAlign::Top) y = c.y - boxH / 2;
  if (t.valign == UIText::VAlign::Bottom) y = c.y + boxH / 2 - dh;
  float a = t.color.a * alpha;
  if (t.outlineWidth > 0 && t.outlineColor.a > 0) {
    float o = std::max(1.0f, t.outlineWidth * scale);
    SDL_SetTextureColorMod(tex, U8(t.outlineColor.r), U8(t.outlineColor.g), U8(t.outlineColor.b));
    SDL_SetTextureAlphaMod(tex, U8(t.outlineColor.a * a));
    static const float dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}};
    for (auto& d : dirs) {
      SDL_FRect dst{x + d[0] * o, y + d[1] * o, dw, dh};
      SDL_RenderCopyF(sdl_, tex, nullptr, &dst);
    }
  }
  SDL_SetTextureColorMod(tex, U8(t.color.r), U8(t.color.g), U8(t.color.b));
  SDL_SetTextureAlphaMod(tex, U8(a));
  SDL_FRect dst{x, y, dw, dh};
  SDL_RenderCopyF(sdl_, tex, nullptr, &dst);
}

void Renderer::DrawWorld(Engine& engine) {
  Camera* cam = Camera::main();
  if (!cam) return;
  struct Item {
    int order;
    size_t seq;
    SpriteRenderer* sr;
  };
  std::vector<Item> items;
  std::function<void(Node&)> walk = [&](Node& n) {
    if (n.destroyed() || !n.activeSelf()) return;
    if (UILayout::CanvasRoot(&n) == &n) return;  // canvases draw separately
    for (auto& c : n.components())
      if (auto* sr = dynamic_cast<SpriteRenderer*>(c.get()))
        if (sr->enabled && sr->sprite && sr->color.a > 0) items.push_back({sr->sortingOrder, items.size(), sr});
    for (size_t i = 0; i < n.children().size(); ++i) walk(*n.children()[i]);
  };
  for (auto& r : engine.survivorRoots()) walk(*r);
  for (auto& r : engine.sceneRoots()) walk(*r);
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.order < b.order; });
  float ppu = cam->PixelsPerUnit();
  for (auto& it : items) {
    Node* n = it.sr->node();
    Vec3 s = n->WorldScale();
    Vec2 size = it.sr->Size();
    Vec2 px{std::fabs(size.x * s.x) * ppu, std::fabs(size.y * s.y) * ppu};
    DrawSprite(it.sr->sprite, cam->WorldToScreen(n->WorldPosition()), px, n->WorldRotation(),
               it.sr->flipX != (s.x < 0), it.sr->flipY != (s.y < 0), it.sr->color);
  }
}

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

void Renderer::DrawUINode(Node& node, const UIFrame& frame, float alpha, std::optional<Rect> clip) {
  if (auto* g = node.GetComponent<CanvasGroup>()) alpha *= g->alpha;
  if (alpha <= 0.001f) return;
  SetClip(clip);
  for (auto& c : node.components())
    if (auto* g = dynamic_cast<UIGraphic*>(c.get()))
      if (g->enabled) g->Draw(*this, UIDrawContext{frame, alpha});
  if (node.GetComponent<UIMask>()) {
    Rect lr = frame.LocalRect();
    Vec2 a = UILayout::CanvasToScreen(frame.toCanvas.Apply({lr.x, lr.y + lr.h}));
    Vec2 b = UILayout::CanvasToScreen(frame.toCanvas.Apply({lr.x + lr.w, lr.y}));
    Rect r{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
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
