#pragma once
// Writes BMP file images (file header + info header), for test pictures and demos.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace sfx {

struct BmpImage {
  int32_t Width = 0;
  int32_t Height = 0;
  uint16_t Bits = 24;             // 1, 4, 8, 16 (5-5-5 unless Masks say otherwise), 24 or 32
  bool TopDown = false;           // written with a negative height
  std::vector<uint32_t> Pixels;   // top-down; 0x00RRGGBB, or palette indices for 1, 4 and 8 bits
  std::vector<uint32_t> Palette;  // 0x00RRGGBB entries
  // 40 for the classic info header; larger sizes (56, 108, 124: the later versions many
  // editors save) are written with their extra fields zero.
  uint32_t HeaderSize = 40;
  // Red, green and blue bit fields for 16 and 32 bits (compression 3): after a 40-byte
  // header, inside a larger one.
  std::optional<std::array<uint32_t, 3>> Masks;
};

std::vector<uint8_t> WriteBmp(const BmpImage& image);

}  // namespace sfx
