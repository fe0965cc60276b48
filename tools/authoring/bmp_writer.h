#pragma once
// Writes BMP file images (file header + 40-byte info header), for test pictures and demos.
#include <cstdint>
#include <vector>

namespace sfx {

struct BmpImage {
  int32_t Width = 0;
  int32_t Height = 0;
  uint16_t Bits = 24;             // 1, 4, 8, 16 (5-5-5), 24 or 32
  bool TopDown = false;           // written with a negative height
  std::vector<uint32_t> Pixels;   // top-down; 0x00RRGGBB, or palette indices for 1, 4 and 8 bits
  std::vector<uint32_t> Palette;  // 0x00RRGGBB entries
};

std::vector<uint8_t> WriteBmp(const BmpImage& image);

}  // namespace sfx
