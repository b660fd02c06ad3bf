/*
 * Decodes GIF data from memory with giflib into a list of complete RGBA frames. DecodeFile() loads
 * the bytes and passes them to Decode(), which opens giflib on a Source and lets a Decoder walk
 * the records up to the trailer. Extension() stores the control block for the next image; Image()
 * draws that image onto a canvas shared by all frames, copies the canvas out, then applies the
 * disposal for the frame after it. On failure the output is emptied, so callers never see a
 * partial result along with false.
 */
#include "platform/GifDecoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace platform {
namespace {

struct Source {
  const GifByteType* data;
  size_t size;
  size_t pos;
};

// giflib's input callback. pos never passes size, so the subtraction cannot wrap. At the end of
// the data it returns fewer bytes than asked, which giflib treats as a read error.
int Read(GifFileType* gif, GifByteType* buf, int len) {
  auto* src = static_cast<Source*>(gif->UserData);
  size_t n = std::min(static_cast<size_t>(std::max(len, 0)), src->size - src->pos);
  std::memcpy(buf, src->data + src->pos, n);
  src->pos += n;
  return static_cast<int>(n);
}

// GifErrorString gives null for codes it does not know, and a std::string must not be built from
// null.
std::string ErrorText(int code) {
  const char* text = GifErrorString(code);
  return text ? text : "GIF error " + std::to_string(code);
}

GraphicsControlBlock NoControl() {
  GraphicsControlBlock gcb{};
  gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
  gcb.UserInputFlag = false;
  gcb.DelayTime = 0;
  // Zero would be a real palette index and make that colour see-through. This value is negative,
  // so no pixel index matches it.
  gcb.TransparentColor = NO_TRANSPARENT_COLOR;
  return gcb;
}

class Decoder {
 public:
  explicit Decoder(GifFileType* gif) : gif_(gif) {}
  // The decoder owns the giflib handle from construction on, so both ways out of Decode() close
  // it.
  ~Decoder() {
    int ignored = 0;
    DGifCloseFile(gif_, &ignored);
  }

  bool Run(rt::AnimatedPicture* out, std::string* error) {
    width_ = gif_->SWidth;
    height_ = gif_->SHeight;
    if (width_ <= 0 || height_ <= 0 || width_ > GifDecoder::kMaxSide || height_ > GifDecoder::kMaxSide)
      return Fail(error, "unsupported screen size " + std::to_string(width_) + "x" + std::to_string(height_));
    frameBytes_ = static_cast<size_t>(width_) * height_ * 4;
    // The canvas starts fully transparent; areas no frame draws on stay that way.
    canvas_.assign(frameBytes_, 0);
    out->width = width_;
    out->height = height_;
    for (;;) {
      GifRecordType type = UNDEFINED_RECORD_TYPE;
      if (DGifGetRecordType(gif_, &type) == GIF_ERROR) {
        if (!out->frames.empty()) break;  // the trailer is missing: keep what was complete
        return Fail(error, ErrorText(gif_->Error));
      }
      if (type == TERMINATE_RECORD_TYPE) break;
      if (type == EXTENSION_RECORD_TYPE) {
        if (!Extension(error)) return false;
      } else if (type == IMAGE_DESC_RECORD_TYPE) {
        if (!Image(out, error)) return false;
      } else {
        return Fail(error, "unexpected record");
      }
    }
    if (out->frames.empty()) return Fail(error, "no frames");
    return true;
  }

 private:
  bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
  }

  bool Extension(std::string* error) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR) return Fail(error, ErrorText(gif_->Error));
    // The control block describes the next image.
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4) {
      GraphicsControlBlock gcb = NoControl();
      if (DGifExtensionToGCB(4, block + 1, &gcb) == GIF_OK) control_ = gcb;
    }
    // All remaining sub-blocks have to be read, even of extensions that are ignored, or the next
    // record type would be read from the middle of this one. giflib sets block to null at the end.
    while (block)
      if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR) return Fail(error, ErrorText(gif_->Error));
    return true;
  }

  bool Image(rt::AnimatedPicture* out, std::string* error) {
    if (DGifGetImageDesc(gif_) == GIF_ERROR) return Fail(error, ErrorText(gif_->Error));
    const GifImageDesc& desc = gif_->Image;
    const int w = desc.Width, h = desc.Height;
    if (w <= 0 || h <= 0 || w > GifDecoder::kMaxSide || h > GifDecoder::kMaxSide)
      return Fail(error, "unsupported frame size " + std::to_string(w) + "x" + std::to_string(h));
    if (out->frames.size() >= static_cast<size_t>(GifDecoder::kMaxFrames)) return Fail(error, "too many frames");
    // Counts the frame about to be added. A 4096x4096 screen takes 64 MiB a frame, so two fit and
    // a third is refused; a 100x100 screen takes 40,000 bytes and reaches kMaxFrames first.
    if ((out->frames.size() + 1) * frameBytes_ > GifDecoder::kMaxDecodedBytes)
      return Fail(error, "too large to decode");
    // A frame's own colour table wins over the global one; a file may have either, both or none.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif_->SColorMap;
    if (!map || !map->Colors) return Fail(error, "frame without a colour table");

    raster_.assign(static_cast<size_t>(w) * h, 0);
    if (desc.Interlace) {
      // Interlaced rows arrive in four passes. For a height of 8 the order is 0, then 4, then 2
      // and 6, then 1, 3, 5 and 7; each is written to its final place in the raster.
      static constexpr int kStart[] = {0, 4, 2, 1};
      static constexpr int kStep[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < h; y += kStep[pass])
          if (DGifGetLine(gif_, &raster_[static_cast<size_t>(y) * w], w) == GIF_ERROR)
            return Fail(error, ErrorText(gif_->Error));
    } else if (DGifGetLine(gif_, raster_.data(), w * h) == GIF_ERROR) {
      return Fail(error, ErrorText(gif_->Error));
    }

    // Has to be taken before drawing, as this is the picture the next frame starts from.
    if (control_.DisposalMode == DISPOSE_PREVIOUS) saved_ = canvas_;
    const int transparent = control_.TransparentColor;
    for (int y = 0; y < h; ++y) {
      const int cy = desc.Top + y;
      // A frame may reach beyond the logical screen; the part outside is cut off here and in the
      // column loop.
      if (cy >= height_) break;
      for (int x = 0; x < w; ++x) {
        const int cx = desc.Left + x;
        if (cx >= width_) break;
        const int index = raster_[static_cast<size_t>(y) * w + x];
        // Transparent pixels keep what earlier frames left on the canvas. An index past the end of
        // the colour table is skipped too, which keeps the lookup below inside the table.
        if (index == transparent || index >= map->ColorCount) continue;
        const GifColorType& c = map->Colors[index];
        uint8_t* px = &canvas_[(static_cast<size_t>(cy) * width_ + cx) * 4];
        px[0] = c.Red;
        px[1] = c.Green;
        px[2] = c.Blue;
        px[3] = 255;
      }
    }
    // Copied before disposal, which only affects later frames. GIF delays count hundredths of a
    // second, so 7 becomes 70 ms; a delay of 0 is passed on as 0.
    out->frames.push_back({canvas_, control_.DelayTime * 10});

    if (control_.DisposalMode == DISPOSE_BACKGROUND) {
      // Browsers clear to transparent rather than to the background colour.
      for (int y = desc.Top; y < std::min(height_, desc.Top + h); ++y)
        for (int x = desc.Left; x < std::min(width_, desc.Left + w); ++x)
          std::memset(&canvas_[(static_cast<size_t>(y) * width_ + x) * 4], 0, 4);
    } else if (control_.DisposalMode == DISPOSE_PREVIOUS) {
      canvas_ = saved_;
    }
    // A control block applies to one image only; without the reset, its delay, transparency and
    // disposal would carry over to a next image that has none.
    control_ = NoControl();
    return true;
  }

  GifFileType* gif_;
  int width_ = 0, height_ = 0;
  size_t frameBytes_ = 0;
  std::vector<uint8_t> canvas_, saved_;
  std::vector<GifByteType> raster_;
  GraphicsControlBlock control_ = NoControl();
};

}  // namespace

bool GifDecoder::Decode(std::string_view bytes, rt::AnimatedPicture* out, std::string* error) {
  *out = {};
  if (bytes.empty()) {
    if (error) *error = "empty file";
    return false;
  }
  // giflib keeps a pointer to src, so src is declared before the decoder and outlives the closing
  // of the handle.
  Source src{reinterpret_cast<const GifByteType*>(bytes.data()), bytes.size(), 0};
  int code = 0;
  GifFileType* gif = DGifOpen(&src, Read, &code);
  if (!gif) {
    if (error) *error = ErrorText(code);
    return false;
  }
  Decoder decoder(gif);
  if (decoder.Run(out, error)) return true;
  *out = {};
  return false;
}

bool GifDecoder::DecodeFile(const std::filesystem::path& file, rt::AnimatedPicture* out, std::string* error) {
  *out = {};
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // Checked before reading, so an oversized file is never loaded. If the size cannot be found,
  // opening the file decides.
  if (!ec && size > kMaxFileBytes) {
    if (error) *error = "file too large";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + file.filename().string();
    return false;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    if (error) *error = "cannot read " + file.filename().string();
    return false;
  }
  return Decode(bytes, out, error);
}

}  // namespace platform
