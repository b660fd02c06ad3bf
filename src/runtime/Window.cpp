/*
 * Keeps the window's size, position and full-screen state, applies requests to the SDL window or,
 * headless, to the frame, and stores the result once it has settled. With an SDL window, Resize
 * and Move only ask the system, and placement_ follows when Resized or Moved reports back;
 * headless, it is updated directly. A remembered change restarts a frame counter that Update
 * advances until Flush saves. The free functions narrow the visible area and fit a starting
 * placement to the connected displays.
 */
#include "runtime/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Renderer.h"
#include "runtime/Storage.h"

namespace rt {

PixelRect ViewRect(int w, int h, float widestShape) {
  PixelRect r{0, 0, std::max(1, w), std::max(1, h)};
  if (widestShape > 0 && r.w > r.h * widestShape) {
    // For 1920 x 1080 and a shape of 0.75 the column is 810 wide and starts at x = 555.
    int narrow = std::max(1, static_cast<int>(std::lround(r.h * widestShape)));
    r.x = (r.w - narrow) / 2;
    r.w = narrow;
  }
  return r;
}

namespace WindowMemory {

std::optional<WindowPlacement> Load() {
  auto stored = [](const char* key) { return Storage::TypeOf(key) == "integer"; };
  // Width and height are needed together; a key that is absent or of another type counts as not
  // stored.
  if (!stored(kWidth) || !stored(kHeight)) return std::nullopt;
  WindowPlacement p;
  // Clamps in 64 bits before narrowing, so a huge stored number cannot wrap into a plausible size.
  auto size = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, Window::kMinSize, Window::kMaxSize)); };
  p.width = size(Storage::GetInt(kWidth));
  p.height = size(Storage::GetInt(kHeight));
  // The position is optional and taken only as a pair; otherwise both coordinates stay
  // kSystemPlaced.
  if (stored(kX) && stored(kY)) {
    // Desktops are far smaller than this; anything past it is no place.
    constexpr int64_t kFar = 1 << 20;
    int64_t x = Storage::GetInt(kX), y = Storage::GetInt(kY);
    if (std::abs(x) < kFar && std::abs(y) < kFar) {
      p.x = static_cast<int>(x);
      p.y = static_cast<int>(y);
    }
  }
  p.fullscreen = stored(kFullscreen) && Storage::GetInt(kFullscreen) != 0;
  return p;
}

void Save(const WindowPlacement& p) {
  Storage::SetInt(kWidth, p.width);
  Storage::SetInt(kHeight, p.height);
  // kSystemPlaced is a marker, not a coordinate, so it is not written.
  if (p.x != WindowPlacement::kSystemPlaced && p.y != WindowPlacement::kSystemPlaced) {
    Storage::SetInt(kX, p.x);
    Storage::SetInt(kY, p.y);
  }
  Storage::SetInt(kFullscreen, p.fullscreen ? 1 : 0);
}

}  // namespace WindowMemory

Window::Window(Engine& engine, const WindowPlacement& start, bool remember, int displayWidth, int displayHeight)
    : engine_(engine), placement_(start), remember_(remember), displayW_(displayWidth), displayH_(displayHeight) {}

void Window::Resize(int width, int height) {
  width = std::clamp(width, kMinSize, kMaxSize);
  height = std::clamp(height, kMinSize, kMaxSize);
  if (sdl_) {
    // The system answers with a size event, which lands in Resized.
    if (placement_.fullscreen) SetFullscreen(false);
    SDL_SetWindowSize(sdl_, width, height);
    return;
  }
  // Headless there is no size event to wait for, so the state is set here, before
  // ApplyHeadlessFrame reads it.
  placement_.fullscreen = false;
  placement_.width = width;
  placement_.height = height;
  ApplyHeadlessFrame();
  Changed();
}

void Window::Move(int x, int y) {
  if (sdl_) {
    SDL_SetWindowPosition(sdl_, x, y);
    return;
  }
  Moved(x, y);
}

void Window::SetFullscreen(bool on) {
  if (placement_.fullscreen == on) return;
  // When SDL refuses, placement_ keeps its old value, so it goes on matching the real window.
  if (sdl_ && SDL_SetWindowFullscreen(sdl_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    LogWarn(std::string("window: cannot ") + (on ? "go" : "leave") + " full screen: " + SDL_GetError());
    return;
  }
  placement_.fullscreen = on;
  LogInfo(on ? "window: full screen" : "window: out of full screen");
  if (!sdl_) ApplyHeadlessFrame();
  Changed();
}

void Window::Resized(int width, int height) {
  if (!Normal()) return;
  // A repeated report of the same size must not restart the wait before saving.
  if (width == placement_.width && height == placement_.height) return;
  placement_.width = width;
  placement_.height = height;
  Changed();
}

void Window::Moved(int x, int y) {
  if (!Normal()) return;
  if (x == placement_.x && y == placement_.y) return;
  placement_.x = x;
  placement_.y = y;
  Changed();
}

// SDL's flags are checked as well because placement_ has no field for the maximised state.
bool Window::Normal() const {
  // Full screen or maximised, the size and place are the system's; the player's wait underneath.
  return !placement_.fullscreen &&
         !(sdl_ && (SDL_GetWindowFlags(sdl_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)));
}

void Window::Changed() {
  // Without remember_ the counter stays at -1, so neither Update nor Flush ever writes to storage.
  if (remember_) quietFrames_ = 0;
}

void Window::Update() {
  if (quietFrames_ < 0) return;
  // Each change sets the counter back to 0, so dragging an edge leads to one save, on the 20th
  // Update after the last change.
  if (++quietFrames_ >= kSettleFrames) Flush();
}

void Window::Flush() {
  if (quietFrames_ < 0) return;
  quietFrames_ = -1;
  WindowMemory::Save(placement_);
}

void Window::ApplyHeadlessFrame() {
  int w = placement_.fullscreen ? displayW_ : placement_.width;
  int h = placement_.fullscreen ? displayH_ : placement_.height;
  // There may be no renderer; the engine's screen size is set either way.
  if (Renderer* r = engine_.renderer()) r->ResizeFrame(w, h);
  engine_.SetScreenSize(w, h);
}

float DisplayScale() {
  // Where windows are measured in points (Wayland, macOS) the system scales them already.
  const char* driver = SDL_GetCurrentVideoDriver();
  // SDL returns null when no video driver is running, and the scale is then 1.
  if (!driver || std::string(driver) != "x11") return 1;
  // A whole number from 1 to 4 here overrides the measured density; for text without a number atoi
  // gives 0, which falls through to the measurement.
  if (const char* gdk = std::getenv("GDK_SCALE")) {
    int s = std::atoi(gdk);
    if (s >= 1 && s <= 4) return static_cast<float>(s);
  }
  float ddpi = 0;
  // The negated comparison also rejects NaN. As examples of the rounding, 144 dots give 1.5 and
  // 110 give 1.25.
  if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) != 0 || !(ddpi > 0)) return 1;
  // In quarter steps, from the usual 96 dots an inch.
  return std::clamp(std::round(ddpi / 96.0f * 4) / 4, 1.0f, 4.0f);
}

WindowPlacement FitToDisplays(WindowPlacement p, int defaultWidth, int defaultHeight) {
  // SDL reports failure as a negative count; at least one display is tried regardless.
  int displays = std::max(1, SDL_GetNumVideoDisplays());
  // The display the window is on (most of its top-left quarter), else the first.
  int on = -1;
  SDL_Rect area{0, 0, 0, 0};
  if (p.x != WindowPlacement::kSystemPlaced && p.width > 0) {
    for (int i = 0; i < displays && on < 0; ++i) {
      SDL_Rect b;
      if (SDL_GetDisplayUsableBounds(i, &b) != 0) continue;
      // The probe point lies up to 100 units in from the top-left corner, so a window hanging
      // slightly off the left or top edge still belongs to its display.
      SDL_Point corner{p.x + std::min(p.width, 200) / 2, p.y + std::min(p.height, 200) / 2};
      if (SDL_PointInRect(&corner, &b)) {
        on = i;
        area = b;
      }
    }
  }
  if (on < 0) {
    if (SDL_GetDisplayUsableBounds(0, &area) != 0) area = {0, 0, 0, 0};
    if (p.width > 0) p.x = p.y = WindowPlacement::kSystemPlaced;  // off every display: centred
  }
  bool givenSize = p.width > 0 && p.height > 0;
  if (!givenSize) {
    float s = DisplayScale();
    p.width = static_cast<int>(std::lround(defaultWidth * s));
    p.height = static_cast<int>(std::lround(defaultHeight * s));
  }
  if (area.w > 0 && area.h > 0) {
    // A window of the default size keeps its shape and leaves room around it.
    float room = givenSize ? 1.0f : 0.9f;
    // Only a default size is scaled by k: 720 x 1280 on a usable area of 1920 x 1040 gives k of
    // about 0.73, so roughly 526 x 936. A given size has each side cut separately instead.
    float k = std::min({1.0f, area.w * room / p.width, area.h * room / p.height});
    if (!givenSize) {
      p.width = static_cast<int>(p.width * k);
      p.height = static_cast<int>(p.height * k);
    } else {
      p.width = std::min(p.width, area.w);
      p.height = std::min(p.height, area.h);
    }
    if (p.x != WindowPlacement::kSystemPlaced) {
      // Done after the size is settled, because the furthest corner depends on it: a window 800
      // wide on an area 1920 wide starting at 0 may begin at 1120 at most.
      p.x = std::clamp(p.x, area.x, std::max(area.x, area.x + area.w - p.width));
      p.y = std::clamp(p.y, area.y, std::max(area.y, area.y + area.h - p.height));
    }
  }
  // Applied last, so kMinSize holds even when the usable area is smaller.
  p.width = std::clamp(p.width, Window::kMinSize, Window::kMaxSize);
  p.height = std::clamp(p.height, Window::kMinSize, Window::kMaxSize);
  return p;
}

}  // namespace rt
