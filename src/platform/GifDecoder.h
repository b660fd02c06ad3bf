#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "runtime/AnimatedPicture.h"

namespace platform {

// GIF files into full RGBA frames (giflib): frame rectangles are composed onto the logical
// screen with their transparency and disposal, delays in ms. Input may be hostile: sizes are
// bounded, a broken file gives false and a message, never a crash.
class GifDecoder {
 public:
  static constexpr int kMaxSide = 4096;
  static constexpr int kMaxFrames = 2000;
  static constexpr size_t kMaxDecodedBytes = size_t{128} << 20;
  static constexpr uintmax_t kMaxFileBytes = uintmax_t{32} << 20;

  static bool Decode(std::string_view bytes, rt::AnimatedPicture* out, std::string* error);
  static bool DecodeFile(const std::filesystem::path& file, rt::AnimatedPicture* out, std::string* error);
};

}  // namespace platform
