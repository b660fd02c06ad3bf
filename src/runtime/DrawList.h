#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

struct SDL_Texture;

namespace rt {

// One step of a frame's drawing, as the renderer hands it to SDL. A frame is first written down
// as a list of these and then drawn; two equal lists draw the same picture.
struct DrawCommand {
  enum class Op : uint8_t {
    Clear,   // the whole target in the colour
    Copy,    // the texture's source rect (all of it when !hasSrc) into dst
    CopyEx,  // the same turned by angle and flipped
    Fill,    // dst in the colour, blended
    Clip,    // clip to the source rect (none when !hasSrc)
  };
  Op op = Op::Copy;
  uint8_t flip = 0;  // SDL_RendererFlip bits
  bool hasSrc = false;
  bool fixed = false;     // from a layer marked as rarely changing
  bool unscaled = false;  // a fill, or a copy of as many pixels as it covers: clipping leaves the rest alike
  uint8_t r = 255, g = 255, b = 255, a = 255;  // colour and alpha modulation, or the colour drawn
  SDL_Texture* texture = nullptr;
  int sx = 0, sy = 0, sw = 0, sh = 0;
  float dx = 0, dy = 0, dw = 0, dh = 0;
  float angle = 0;  // degrees clockwise, as SDL turns
  bool operator==(const DrawCommand&) const = default;
};

using DrawList = std::vector<DrawCommand>;

// How many leading commands two lists share.
inline size_t CommonPrefix(const DrawList& a, const DrawList& b, size_t limit = SIZE_MAX) {
  size_t n = 0, end = std::min({a.size(), b.size(), limit});
  while (n < end && a[n] == b[n]) ++n;
  return n;
}

}  // namespace rt
