#pragma once
// What a deflate stream's reader and its writer share: the tables of lengths and distances and
// the canonical Huffman codes that a list of code lengths defines.
#include <array>
#include <cstdint>
#include <span>

namespace sfx {

inline constexpr int kDeflateLongestCode = 15;
inline constexpr std::size_t kDeflateLiteralCodes = 288;  // 286 and 287 never occur
inline constexpr std::size_t kDeflateDistanceCodes = 30;
inline constexpr std::size_t kDeflateLengthCodes = 29;    // after the 256 literals and the end
inline constexpr uint16_t kDeflateEndOfBlock = 256;
inline constexpr uint32_t kDeflateLongestDistance = 32768;

// Length code N (symbol 257 + N) stands for kDeflateLengthBase[N] plus its extra bits.
inline constexpr std::array<uint16_t, kDeflateLengthCodes> kDeflateLengthBase = {
    3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
inline constexpr std::array<uint8_t, kDeflateLengthCodes> kDeflateLengthExtra = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
inline constexpr std::array<uint16_t, kDeflateDistanceCodes> kDeflateDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
inline constexpr std::array<uint8_t, kDeflateDistanceCodes> kDeflateDistanceExtra = {
    0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block's header gives the code lengths of its code length code.
inline constexpr std::array<uint8_t, 19> kDeflateCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                    11, 4,  12, 3, 13, 2, 14, 1, 15};

// The code lengths of a fixed-code block: literals and lengths, then distances.
void FixedLiteralLengths(std::span<uint8_t, kDeflateLiteralCodes> lengths);
void FixedDistanceLengths(std::span<uint8_t, kDeflateDistanceCodes> lengths);

// A canonical Huffman code, both ways: its symbols by code length, as a reader walks them bit
// by bit, and each symbol's code, bits reversed so that they can be written from the lowest,
// as deflate sends a Huffman code from its first bit. Lengths that ask for more codes than
// there are (over-subscribed) make no code; fewer (incomplete) do, and the codes left over
// are never read.
struct HuffmanCode {
  // By the next kQuickBits bits of a stream, first bit lowest: the symbol of the code they
  // begin with, shifted left by 4, with its length; 0 where that code is longer.
  static constexpr int kQuickBits = 8;
  std::array<uint16_t, 1u << kQuickBits> Quick{};
  std::array<uint16_t, kDeflateLongestCode + 1> Count{};
  std::array<uint16_t, kDeflateLiteralCodes> Symbols{};
  std::array<uint16_t, kDeflateLiteralCodes> Codes{};
  std::array<uint8_t, kDeflateLiteralCodes> Lengths{};

  // False for over-subscribed lengths. Lengths has at most kDeflateLiteralCodes entries.
  bool Build(std::span<const uint8_t> lengths);
};

}  // namespace sfx
