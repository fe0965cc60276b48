#pragma once
// The package's picture: a bitmap decoded from a BMP file image into 32-bit pixels, ready to
// be drawn as a top-down DIB.
#include <cstdint>
#include <span>
#include <vector>

namespace sfx {

class TPicture {
 public:
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  bool Empty() const { return pixels_.empty(); }
  // Top-down rows of 0x00RRGGBB values (in memory: blue, green, red, 0), Width per row.
  const std::vector<uint32_t>& Pixels() const { return pixels_; }
  uint32_t PixelAt(int32_t x, int32_t y) const {
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
  }

  void Clear();
  // Decodes a whole BMP file image (file header, then the device-independent bitmap).
  // Uncompressed 1, 4, 8, 16, 24 and 32 bits per pixel and bit-field 16 and 32 bits per
  // pixel are read; anything else raises an Error and leaves the picture as it was.
  void LoadFromBmp(std::span<const uint8_t> file);

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint32_t> pixels_;
};

}  // namespace sfx
