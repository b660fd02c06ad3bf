#pragma once
#include <cstdint>
#include <optional>

struct SDL_Window;

namespace rt {

class Engine;

// A rectangle of whole pixels, origin at the top-left.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
};

// The part of a w x h window the game shows: all of it, or, when the window is wider than
// `widestShape` (width / height), a centred column of that shape. 0 never narrows.
PixelRect ViewRect(int w, int h, float widestShape);

// Where the window is and how large, in window units (pixels headless; on a high-density display
// a unit may be several pixels).
struct WindowPlacement {
  static constexpr int kSystemPlaced = INT32_MIN;  // x, y: wherever the system puts it
  int x = kSystemPlaced, y = kSystemPlaced;
  int width = 0, height = 0;
  bool fullscreen = false;
  bool operator==(const WindowPlacement&) const = default;
};

// The placement between runs, in the key/value store.
namespace WindowMemory {
inline constexpr const char* kX = "window_x";
inline constexpr const char* kY = "window_y";
inline constexpr const char* kWidth = "window_width";
inline constexpr const char* kHeight = "window_height";
inline constexpr const char* kFullscreen = "window_fullscreen";
// The stored placement; none when nothing usable is stored. The size is kept within the bounds
// --size accepts.
std::optional<WindowPlacement> Load();
void Save(const WindowPlacement& placement);
}  // namespace WindowMemory

// The game's window as the player arranges it: resized, moved, full screen or not. Headless runs
// have one too, the frame standing in for it, so script commands drive both alike. A change the
// player makes is stored once the window has been still for a few frames, and at the end.
class Window {
 public:
  static constexpr int kMinSize = 64;
  static constexpr int kMaxSize = 8192;
  // Frames a changed placement waits for the next change before it is stored.
  static constexpr int kSettleFrames = 20;

  Window(Engine& engine, const WindowPlacement& start, bool remember, int displayWidth, int displayHeight);

  // Size and place out of full screen; full screen on top of that.
  const WindowPlacement& placement() const { return placement_; }
  bool fullscreen() const { return placement_.fullscreen; }

  // As the player would: drag the window's edge, move it, toggle full screen.
  void Resize(int width, int height);
  void Move(int x, int y);
  void SetFullscreen(bool on);

  // The window backend reports what the system did; ignored while full screen or maximised.
  void Resized(int width, int height);
  void Moved(int x, int y);

  // Once a frame: stores a placement that has settled. Flush stores it now.
  void Update();
  void Flush();

  // Window backend: the system window this drives (null headless), and where it opened.
  void Attach(SDL_Window* window) { sdl_ = window; }
  void Opened(const WindowPlacement& placement) { placement_ = placement; }

 private:
  bool Normal() const;
  void Changed();
  void ApplyHeadlessFrame();

  Engine& engine_;
  SDL_Window* sdl_ = nullptr;
  WindowPlacement placement_;
  bool remember_;
  int displayW_, displayH_;
  int quietFrames_ = -1;  // frames since the last unsaved change; -1: nothing to store
};

// The display's scale for window units (1 on most, 2 on a display of twice the usual density)
// where the system does not scale windows itself. Needs the video subsystem.
float DisplayScale();
// Window backend: the placement fitted to the displays there are now: no larger than the usable
// area, on a display (centred when it would be off every one), and of the default size when
// none is given.
WindowPlacement FitToDisplays(WindowPlacement placement, int defaultWidth, int defaultHeight);

}  // namespace rt
