#pragma once
// Bytes that no compressor can shrink, the same for the same seed: the part of a test file
// that only a delta or a solid block can carry cheaply.
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace sfx {

inline std::vector<uint8_t> Noise(std::size_t size, unsigned seed) {
  std::vector<uint8_t> bytes(size);
  std::mt19937 random(seed);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  return bytes;
}

}  // namespace sfx
