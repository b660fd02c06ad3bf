#pragma once
#include <cstdint>
#include <vector>

namespace rt {

// One full picture of an animation: width x height RGBA pixels, rows top to bottom, shown for
// delayMs before the next one.
struct PictureFrame {
  std::vector<uint8_t> rgba;
  int delayMs = 0;
};

// A decoded animation (a GIF banner); every frame has the picture's size.
struct AnimatedPicture {
  int width = 0;
  int height = 0;
  std::vector<PictureFrame> frames;
};

}  // namespace rt
