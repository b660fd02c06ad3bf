#pragma once
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "runtime/Math.h"
#include "runtime/Resources.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace rt {

class Engine;
class Node;
class UIText;
struct UIFrame;

// Draws the world (sprites under the camera) and the canvases, into a window or an off-screen
// picture. The headless backend without drawing has no renderer at all.
class Renderer {
 public:
  static std::unique_ptr<Renderer> Create(Engine& engine);
  Renderer() = default;
  ~Renderer();
  bool Init(Engine& engine);

  // Called every frame: the window draws and presents; off-screen draws only when asked.
  void Render(Engine& engine);
  void DrawFrame(Engine& engine);
  // Draws the current frame and writes it as PNG.
  bool SavePng(Engine& engine, const std::string& path);
  void PumpEvents(Engine& engine);
  bool isWindow() const { return window_ != nullptr; }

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
  SDL_Texture* TextureFor(const Sprite* sprite, float rasterScale, float* usedScale);
  SDL_Texture* TextTexture(const std::string& text, int px, bool bold, int wrapPx, int align, int* w, int* h);
  void DrawWorld(Engine& engine);
  void DrawCanvas(Node& canvas);
  void DrawUINode(Node& node, const UIFrame& frame, float alpha, std::optional<Rect> clip);
  void ClearTextures();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  std::unordered_map<std::string, SDL_Texture*> textures_;
  std::unordered_map<std::string, std::pair<SDL_Texture*, std::pair<int, int>>> texts_;
};

}  // namespace rt
