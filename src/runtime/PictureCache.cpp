/*
 * Builds textures on request and hands them back by key, keeping count of frames and of the bytes
 * held. A new key is only noted at first; a request in the following frame turns it into a
 * texture. EndFrame forgets keys not asked for again, evicts when over budget and then advances
 * the frame counter that both steps compare against.
 */
#include "runtime/PictureCache.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <vector>

namespace rt {

PictureCache::~PictureCache() { Clear(); }

const PictureCache::Picture* PictureCache::Get(std::string_view key, int w, int h, uint32_t format, Background clear,
                                               const std::function<void()>& draw) {
  if (auto it = pictures_.find(key); it != pictures_.end()) {
    it->second.lastUsed = frame_;
    return &it->second.picture;
  }
  if (!sdl_ || w <= 0 || h <= 0) return nullptr;
  auto asked = asked_.find(key);
  if (asked == asked_.end()) {
    asked_.emplace(std::string(key), frame_);
    return nullptr;
  }
  // A second request within the same frame does not count as a second frame.
  if (asked->second == frame_) return nullptr;
  asked_.erase(asked);
  SDL_Texture* tex = SDL_CreateTexture(sdl_, format, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!tex) tex = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!tex) return nullptr;
  SDL_Texture* previous = SDL_GetRenderTarget(sdl_);
  SDL_SetRenderTarget(sdl_, tex);
  SDL_RenderSetClipRect(sdl_, nullptr);
  SDL_SetRenderDrawColor(sdl_, clear.r, clear.g, clear.b, clear.a);
  SDL_RenderClear(sdl_);
  draw();
  SDL_SetRenderTarget(sdl_, previous);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  bytes_ += static_cast<size_t>(w) * h * 4;
  Entry& e = pictures_[std::string(key)];
  e.picture = {tex, w, h};
  e.lastUsed = frame_;
  return &e.picture;
}

void PictureCache::EndFrame() {
  std::erase_if(asked_, [&](const auto& kv) { return kv.second < frame_; });
  if (bytes_ > budget_) Evict();
  ++frame_;
}

// Starts above the budget and stops at three quarters of it, so 16 MB goes down to 12. Pictures
// used in the frame now ending are spared, since its recorded commands still name them.
void PictureCache::Evict() {
  std::vector<std::pair<int64_t, const std::string*>> byAge;
  for (auto& [key, e] : pictures_)
    if (e.lastUsed < frame_) byAge.emplace_back(e.lastUsed, &key);
  std::sort(byAge.begin(), byAge.end());
  std::vector<std::string> gone;
  size_t bytes = bytes_;
  for (auto& [used, key] : byAge) {
    if (bytes <= budget_ * 3 / 4) break;
    const Picture& p = pictures_.find(*key)->second.picture;
    bytes -= static_cast<size_t>(p.w) * p.h * 4;
    gone.push_back(*key);
  }
  // The keys were copied because erasing an entry frees the string that byAge points to.
  for (const std::string& key : gone) {
    auto it = pictures_.find(key);
    SDL_DestroyTexture(it->second.picture.texture);
    bytes_ -= static_cast<size_t>(it->second.picture.w) * it->second.picture.h * 4;
    pictures_.erase(it);
    ++destroyed_;
  }
}

void PictureCache::Clear() {
  for (auto& [key, e] : pictures_) {
    SDL_DestroyTexture(e.picture.texture);
    ++destroyed_;
  }
  pictures_.clear();
  asked_.clear();
  bytes_ = 0;
}

}  // namespace rt
