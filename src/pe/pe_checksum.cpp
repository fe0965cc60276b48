#include "pe/pe_checksum.h"

namespace sfx {

void PeChecksum::Add(std::span<const uint8_t> bytes) {
  std::size_t i = 0;
  // A piece that ended on an odd byte left the low half of a word.
  if (odd_ && !bytes.empty()) {
    Word(static_cast<uint32_t>(bytes[0]) << 8 | pending_);
    odd_ = false;
    i = 1;
  }
  for (; i + 1 < bytes.size(); i += 2) Word(uint32_t{bytes[i]} | uint32_t{bytes[i + 1]} << 8);
  if (i < bytes.size()) {
    pending_ = bytes[i];
    odd_ = true;
  }
  length_ += bytes.size();
}

uint32_t PeChecksum::Finish() {
  if (odd_) Word(pending_);
  odd_ = false;
  return static_cast<uint32_t>(sum_ + length_);
}

void PeChecksum::Word(uint32_t word) {
  sum_ += word;
  sum_ = (sum_ & 0xFFFF) + (sum_ >> 16);
}

}  // namespace sfx
