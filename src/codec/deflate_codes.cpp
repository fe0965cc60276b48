/*
 * Fills in deflate's fixed code lengths and builds a HuffmanCode from a list of lengths. The build
 * counts the codes of each length, derives each length's first canonical code and its start in
 * Symbols, then stores each symbol's code bits reversed, with Quick entries for the short codes.
 */
#include "codec/deflate_codes.h"

#include <algorithm>

namespace sfx {

void FixedLiteralLengths(std::span<uint8_t, kDeflateLiteralCodes> lengths) {
  std::fill(lengths.begin(), lengths.begin() + 144, uint8_t{8});
  std::fill(lengths.begin() + 144, lengths.begin() + 256, uint8_t{9});
  std::fill(lengths.begin() + 256, lengths.begin() + 280, uint8_t{7});
  std::fill(lengths.begin() + 280, lengths.end(), uint8_t{8});
}

void FixedDistanceLengths(std::span<uint8_t, kDeflateDistanceCodes> lengths) {
  std::fill(lengths.begin(), lengths.end(), uint8_t{5});
}

bool HuffmanCode::Build(std::span<const uint8_t> lengths) {
  Count.fill(0);
  for (const uint8_t length : lengths) {
    if (length > kDeflateLongestCode) return false;
    ++Count[length];
  }
  // Symbols of length 0 get no code, so their count is dropped before the first codes are worked
  // out.
  Count[0] = 0;
  // The first code of each length, and where its symbols start in Symbols: canonical codes
  // are given in the order of code length, then of symbol.
  std::array<uint16_t, kDeflateLongestCode + 1> next_code{};
  std::array<uint16_t, kDeflateLongestCode + 1> next_index{};
  int left = 1;  // codes of the current length still free
  for (int length = 1; length <= kDeflateLongestCode; ++length) {
    // Each longer length doubles the free codes and takes Count of them, so three 1-bit codes
    // leave -1 and are refused as over-subscribed.
    left = 2 * left - Count[length];
    if (left < 0) return false;
    // Lengths 2,1,3,3 give the 1-bit code 0, the 2-bit code 10, and the 3-bit codes 110 and 111.
    next_code[length] = static_cast<uint16_t>((next_code[length - 1] + Count[length - 1]) << 1);
    next_index[length] = static_cast<uint16_t>(next_index[length - 1] + Count[length - 1]);
  }
  Lengths.fill(0);
  Quick.fill(0);
  for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    const uint8_t length = lengths[symbol];
    if (length == 0) continue;
    Symbols[next_index[length]++] = static_cast<uint16_t>(symbol);
    uint16_t forward = next_code[length]++;
    uint16_t reversed = 0;
    for (int bit = 0; bit < length; ++bit, forward >>= 1) reversed = static_cast<uint16_t>((reversed << 1) | (forward & 1));
    Codes[symbol] = reversed;
    Lengths[symbol] = length;
    // Every 8-bit pattern that begins with this reversed code gets its entry, stepping by
    // 2^length; codes longer than kQuickBits get none.
    for (uint32_t bits = reversed; length <= kQuickBits && bits < Quick.size(); bits += 1u << length) {
      Quick[bits] = static_cast<uint16_t>(symbol << 4 | length);
    }
  }
  return true;
}

}  // namespace sfx
