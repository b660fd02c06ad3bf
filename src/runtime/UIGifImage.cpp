/*
 * Turns the frames of a decoded animation into cached PNG files and draws the one due at the
 * current game time. Play checks the picture and builds a table of cumulative end times; Draw
 * takes an index from CurrentFrame, a file-backed sprite from FrameSprite, and hands that to the
 * renderer. Play replaces the picture, the end table and the sprite slots together, so an index
 * from CurrentFrame fits all three while a picture is set.
 */
#include "runtime/UIGifImage.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "runtime/Engine.h"
#include "runtime/Hash.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Renderer.h"
#include "runtime/UITransform.h"

namespace rt {
namespace fs = std::filesystem;

namespace {

// Writes the frame once; the name is its content, so a file that exists is the same frame.
bool WriteFrame(const AnimatedPicture& picture, const PictureFrame& frame, fs::path* file) {
  // The size is part of the key because equal bytes can form different pictures: 8 bytes are a 2x1
  // or a 1x2 frame.
  std::string key = std::to_string(picture.width) + "x" + std::to_string(picture.height) + ":";
  key.append(reinterpret_cast<const char*>(frame.rgba.data()), frame.rgba.size());
  fs::path dir = Paths::CacheDir() / "frames";
  *file = dir / (Hash::Md5Hex(key) + ".png");
  std::error_code ec;
  if (fs::is_regular_file(*file, ec)) return true;
  fs::create_directories(dir, ec);
  // The surface borrows the frame's pixels without copying them, so the frame has to outlive it.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(frame.rgba.data()), picture.width, picture.height, 32,
                                         picture.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return false;
  // Saved under a temporary name and then renamed, so an interrupted save leaves no partial PNG
  // under the final name, which the check above would accept.
  fs::path part = *file;
  part += ".part";
  bool ok = IMG_SavePNG(surface, part.c_str()) == 0;
  SDL_FreeSurface(surface);
  if (ok) fs::rename(part, *file, ec);
  if (!ok || ec) {
    fs::remove(part, ec);
    return false;
  }
  return true;
}

}  // namespace

void UIGifImage::Play(std::shared_ptr<const AnimatedPicture> picture) {
  // Cleared before the checks, so a null or rejected picture leaves nothing playing.
  picture_ = nullptr;
  ends_.clear();
  sprites_.clear();
  if (!picture || picture->frames.empty() || picture->width <= 0 || picture->height <= 0) return;
  const size_t bytes = static_cast<size_t>(picture->width) * picture->height * 4;
  for (const PictureFrame& f : picture->frames)
    if (f.rgba.size() != bytes) {
      LogError("gif image: a frame does not match the picture's size");
      return;
    }
  picture_ = std::move(picture);
  int64_t end = 0;
  for (const PictureFrame& f : picture_->frames) {
    // Delays of 0, 50 and 20 ms are shown for 100, 50 and 20 ms and give ends of 100000, 150000
    // and 170000. The last end is the loop length that CurrentFrame divides by.
    end += int64_t{ShownMillis(f.delayMs)} * 1000;
    ends_.push_back(end);
  }
  sprites_.resize(picture_->frames.size());
  startMicros_ = Engine::Get().NowMicros();
}

int UIGifImage::CurrentFrame() const {
  if (!picture_) return -1;
  const int64_t t = std::max<int64_t>(0, Engine::Get().NowMicros() - startMicros_) % ends_.back();
  // Finds the first end greater than t, so the instant a frame ends belongs to the next one: with
  // ends 100000 and 150000, t = 100000 gives 1.
  return static_cast<int>(std::upper_bound(ends_.begin(), ends_.end(), t) - ends_.begin());
}

const Sprite* UIGifImage::FrameSprite(int index) {
  std::unique_ptr<Sprite>& sprite = sprites_[index];
  // The slot is filled even when the write fails, so a bad frame is tried and logged once per
  // Play, not at every draw.
  if (!sprite) {
    sprite = std::make_unique<Sprite>();
    fs::path file;
    if (WriteFrame(*picture_, picture_->frames[index], &file)) {
      sprite->file = file.string();
    } else {
      LogError("gif image: cannot write frame " + std::to_string(index) + " to the cache");
    }
    sprite->name = "frame" + std::to_string(index);
    sprite->size = {static_cast<float>(picture_->width), static_cast<float>(picture_->height)};
    sprite->svg = false;
  }
  return sprite->file.empty() ? nullptr : sprite.get();
}

void UIGifImage::Draw(Renderer& r, const UIDrawContext& ctx) {
  if (!picture_) return;
  Color c = color;
  c.a *= ctx.alpha;
  if (c.a <= 0) return;
  const Sprite* sprite = FrameSprite(CurrentFrame());
  if (!sprite) return;
  Rect lr = ctx.frame.LocalRect();
  Vec2 scale = ctx.frame.toCanvas.ScaleFactors();
  float cs = UILayout::CanvasScale();
  Vec2 size{lr.w * scale.x * cs, lr.h * scale.y * cs};
  Vec2 center = UILayout::CanvasToScreen(ctx.frame.toCanvas.Apply({lr.x + lr.w / 2, lr.y + lr.h / 2}));
  if (preserveAspect) {
    float k = std::min(size.x / sprite->size.x, size.y / sprite->size.y);
    size = {sprite->size.x * k, sprite->size.y * k};
  }
  // Textures take the scaling mode in force when the renderer first makes them.
  std::string previous = SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY) ? SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY) : "";
  // The hint is global to SDL, so it is put back after the draw to leave other textures alone.
  if (pointFiltering) SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  r.DrawSprite(sprite, center, size, ctx.frame.toCanvas.RotationDegrees(), false, false, c);
  if (pointFiltering) SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, previous.c_str());
}

}  // namespace rt
