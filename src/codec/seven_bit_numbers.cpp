/*
 * Encodes and decodes 64-bit numbers as 7-bit groups, lowest first.
 */
#include "codec/seven_bit_numbers.h"

#include "codec/damaged_data.h"

namespace sfx {

// 300 becomes 0xAC then 0x02.
void PutNumber(std::vector<uint8_t>& out, uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<uint8_t>(value));
}

uint64_t ReadNumber(std::span<const uint8_t>& bytes) {
  uint64_t value = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    if (bytes.empty()) ThrowDamagedData();
    const uint8_t byte = bytes.front();
    bytes = bytes.subspan(1);
    value |= uint64_t{byte & 0x7Fu} << shift;
    if ((byte & 0x80) == 0) {
      // At shift 63 only one bit of 64 is left, so a larger last byte would overflow.
      if (shift == 63 && byte > 1) ThrowDamagedData();
      return value;
    }
  }
  ThrowDamagedData();
}

}  // namespace sfx
