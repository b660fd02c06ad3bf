#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/AnimatedPicture.h"
#include "runtime/Resources.h"
#include "runtime/UIGraphic.h"

namespace rt {

// Plays an animated picture on a canvas, looping, on the game clock: the frame shown depends only
// on the game time since Play, whatever the frame rate. Frames reach the renderer as PNG files in
// CacheDir()/frames named by the MD5 of their pixels, written the first time they are drawn.
class UIGifImage : public UIGraphic {
 public:
  // Frames shorter than kMinFrameMs (a delay of 0 included) are shown for kShortFrameMs, as
  // browsers do.
  static constexpr int kMinFrameMs = 20;
  static constexpr int kShortFrameMs = 100;

  bool preserveAspect = true;
  // Nearest-pixel scaling instead of smoothing.
  bool pointFiltering = false;

  // Starts the animation at its first frame; null stops.
  void Play(std::shared_ptr<const AnimatedPicture> picture);
  void Stop() { Play(nullptr); }
  bool IsPlaying() const { return picture_ != nullptr; }
  const AnimatedPicture* picture() const { return picture_.get(); }
  // The frame shown now; -1 when nothing plays.
  int CurrentFrame() const;
  // How long a frame stays, after the short-frame rule, in ms.
  static int ShownMillis(int delayMs) { return delayMs < kMinFrameMs ? kShortFrameMs : delayMs; }

  void Draw(Renderer& r, const UIDrawContext& ctx) override;

 private:
  const Sprite* FrameSprite(int index);

  std::shared_ptr<const AnimatedPicture> picture_;
  std::vector<int64_t> ends_;  // cumulative end of each frame, µs
  int64_t startMicros_ = 0;
  // Per frame: unset until first drawn; an empty file marks a frame that could not be written.
  std::vector<std::unique_ptr<Sprite>> sprites_;
};

}  // namespace rt
