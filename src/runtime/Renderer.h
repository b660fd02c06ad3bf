#pragma once
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "runtime/DrawList.h"
#include "runtime/Math.h"
#include "runtime/PictureCache.h"
#include "runtime/Resources.h"
#include "runtime/Window.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Rect;

namespace rt {

class Engine;
class Node;
class UIText;
struct UIFrame;

// Draws the world (sprites under the camera) and the canvases, into a window or an off-screen
// picture. The headless backend without drawing has no renderer at all.
//
// A frame is written down as a draw list first and drawn from it. A window shows a new frame only
// when its list differs from the one on screen. Drawing keeps what repeats: the leading part of
// the list that the frame before had too (the floor, the fence, the scene under a dialog) is kept
// as one picture and copied; outlined texts and sliced panels are put together once.
class Renderer {
 public:
  static std::unique_ptr<Renderer> Create(Engine& engine);
  Renderer() = default;
  ~Renderer();
  bool Init(Engine& engine);

  // Called every frame: the window draws and presents when the picture changed; off-screen draws
  // only when asked.
  void Render(Engine& engine);
  // Draws the current frame.
  void DrawFrame(Engine& engine);
  // Draws the current frame unless it is the picture drawn last; true when it drew.
  bool DrawFrameIfChanged(Engine& engine);
  // The next frame is drawn even when nothing changed (the window was uncovered).
  void Invalidate() { forceDraw_ = true; }
  // Off: every picture is drawn piece by piece each frame, as a reference for the cached drawing.
  void SetCaching(bool on);
  bool caching() const { return caching_; }
  // What the last drawn frame took from its kept leading picture: how many of its commands.
  size_t keptCommands() const { return keptCommands_; }
  // Whether the last frame drawn was drawn only where it changed.
  bool drewPart() const { return drewPart_; }
  const PictureCache& pictures() const { return pictures_; }
  // The target's pixels as the last drawing left them, 0xAARRGGBB, rows top to bottom.
  std::vector<uint32_t> ReadPixels();
  // Draws the current frame and writes it as PNG.
  bool SavePng(Engine& engine, const std::string& path);
  void PumpEvents(Engine& engine);
  bool isWindow() const { return window_ != nullptr; }
  // Headless: a new frame of this size (drawn pictures are made again at the new scale).
  bool ResizeFrame(int w, int h);

  // Primitives in screen pixels (origin top-left); rotation in degrees, counter-clockwise.
  void DrawSprite(const Sprite* sprite, Vec2 center, Vec2 size, float rotation, bool flipX, bool flipY, Color color);
  void DrawSliced(const Sprite* sprite, Vec2 center, Vec2 size, float borderScale, Color color);
  void DrawFilled(const Sprite* sprite, Vec2 center, Vec2 size, float fill, Color color);
  void DrawTextBox(const UIText& text, const UIFrame& frame, float alpha);
  void FillRect(Vec2 center, Vec2 size, Color color);
  void SetClip(const std::optional<Rect>& screenRect);
  // Pixel size of a text at a font size in pixels; zero when fonts are missing.
  Vec2 MeasureText(const std::string& text, int pixelSize, bool bold);

 private:
  bool OpenWindow(Engine& engine);
  bool MakeFrame(int w, int h);
  SDL_Texture* TextureFor(const Sprite* sprite, float rasterScale, float* usedScale);
  SDL_Texture* TextTexture(const std::string& text, int px, bool bold, int wrapPx, int align, int* w, int* h);
  void Record(Engine& engine);
  void Draw(const DrawList& list);
  void Run(const DrawList& list, size_t from, size_t to);
  bool ChangedParts(const DrawList& now, const DrawList& was, size_t end);
  bool DrawChangedPart(const DrawList& list);
  void RunPart(const DrawList& list, const SDL_Rect& part, size_t end);
  void Do(const DrawCommand& c);
  void DrawWorld(Engine& engine);
  void DrawCanvas(Node& canvas);
  void DrawUINode(Node& node, const UIFrame& frame, float alpha, std::optional<Rect> clip);
  void ClearTextures();
  void ClearTexts();
  SDL_Texture* KeptTexture(int w, int h);
  void DropKept(size_t keep);
  // Game drawing from here on lands in the engine's view of the window (the side fill is before).
  void BeginView(const Engine& engine);
  void Push(DrawCommand c);
  void PushCopy(SDL_Texture* tex, const int* src, float x, float y, float w, float h, uint8_t r, uint8_t g, uint8_t b,
                uint8_t a);
  uint64_t generation() const { return generation_ + pictures_.destroyed(); }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  StringMap<SDL_Texture*> textures_;
  std::unordered_set<SDL_Texture*> white_;  // pictures white all over
  StringMap<std::pair<SDL_Texture*, std::pair<int, int>>> texts_;
  size_t textBytes_ = 0;
  PictureCache pictures_;
  std::string key_;     // scratch for picture keys
  std::string lookup_;  // scratch for texture keys

  bool inView_ = false;  // recording the game's part of a wider window
  PixelRect view_;
  bool caching_ = true;
  bool targets_ = false;   // the renderer draws into textures
  bool retained_ = false;  // the target keeps its pixels from one frame to the next
  bool forceDraw_ = true;
  // Counts up whenever a texture goes, so a list naming a freed texture is never taken as current.
  uint64_t generation_ = 0;
  DrawList list_;   // the frame being written down
  DrawList shown_;  // the last frame drawn
  uint64_t shownGeneration_ = ~0ull;
  bool recordedClip_ = false;  // the clip the list sets last
  int recordedClipRect_[4] = {0, 0, 0, 0};
  // Pictures of the frame's first commands, deeper ones last; each shows keptList_'s first
  // `commands` commands.
  struct Kept {
    size_t commands = 0;
    SDL_Texture* texture = nullptr;
    int64_t made = 0;  // the frame it was made in
  };
  std::vector<Kept> kept_;
  std::vector<SDL_Texture*> spare_;
  int keptW_ = 0, keptH_ = 0;
  DrawList keptList_;
  size_t keptCommands_ = 0;
  int64_t drawn_ = 0;  // frames drawn
  bool drewPart_ = false;
  std::vector<SDL_Rect> parts_;  // scratch: the changed places of a frame
};

}  // namespace rt
