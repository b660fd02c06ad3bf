#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/StringMap.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace rt {

// Pictures the renderer puts together once and then copies in one go while they stay the same:
// an outlined text, a sliced panel at its drawn size. A picture is made only when two frames in
// a row ask for it, so one that changes every frame (a panel while it grows in) is drawn
// directly instead of being made and thrown away each time. The least recently used pictures go
// when they hold more than the budget.
class PictureCache {
 public:
  struct Picture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
  };
  // What a picture is cleared to before it is drawn (colour and alpha, 0-255).
  struct Background {
    uint8_t r = 0, g = 0, b = 0, a = 0;
  };

  PictureCache() = default;
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  void SetRenderer(SDL_Renderer* renderer) { sdl_ = renderer; }
  void SetBudget(size_t bytes) { budget_ = bytes; }
  size_t budget() const { return budget_; }

  // The picture under key, made now by `draw` (into a w x h target of that pixel format, cleared
  // to `clear`) when the frame before asked for it too; null when it is not made (yet). Made in
  // the format of what it is made of, SDL blends it to the very pixels the pieces would give.
  const Picture* Get(std::string_view key, int w, int h, uint32_t format, Background clear,
                     const std::function<void()>& draw);
  // Ends a frame: what was asked for now counts as asked last frame; over budget, old pictures go.
  void EndFrame();
  void Clear();

  size_t bytes() const { return bytes_; }
  size_t size() const { return pictures_.size(); }
  // Counts up whenever a picture's texture is destroyed.
  uint64_t destroyed() const { return destroyed_; }

 private:
  struct Entry {
    Picture picture;
    int64_t lastUsed = 0;
  };
  void Evict();

  SDL_Renderer* sdl_ = nullptr;
  size_t budget_ = 16u << 20;
  size_t bytes_ = 0;
  int64_t frame_ = 0;
  uint64_t destroyed_ = 0;
  StringMap<Entry> pictures_;
  // Keys asked for but not made, by the frame that asked.
  StringMap<int64_t> asked_;
};

}  // namespace rt
