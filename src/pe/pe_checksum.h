#pragma once
// The image checksum that the system's image tools compute and check, and that the loader
// verifies for drivers and some system files: the file as 16-bit little-endian words (an odd
// last byte as a word of its own) added with end-around carry, folded to 16 bits, plus the
// file's length. The checksum field itself counts as zero: the caller passes it as zeros.
// Fed in pieces, so that a file of any size is summed without holding it.
#include <cstdint>
#include <span>

namespace sfx {

class PeChecksum {
 public:
  void Add(std::span<const uint8_t> bytes);
  uint32_t Finish();

 private:
  void Word(uint32_t word);

  uint64_t sum_ = 0;
  uint64_t length_ = 0;
  uint32_t pending_ = 0;
  bool odd_ = false;
};

}  // namespace sfx
