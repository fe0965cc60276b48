#include "authoring/codec/stored_stretches.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "codec/seven_bit_numbers.h"

namespace sfx {
namespace {

// Bytes in blocks of this size count as compressed when their frequencies alone take at least
// kCompressedBits a byte: random bytes come to about 7.8 in such a block, machine code to
// about 6, text to 5.
constexpr std::size_t kEntropyBlock = 1024;
constexpr double kCompressedBits = 7.5;

// What a stretch costs beyond its bytes, in bits: its two numbers in the table, and what LZMA
// loses at its edges. On Java archives any value from 56 to 80 came out the same.
constexpr double kStretchCost = 64;

double BlockBits(std::span<const uint8_t> block) {
  std::array<uint32_t, 256> counts{};
  for (const uint8_t byte : block) ++counts[byte];
  const double size = static_cast<double>(block.size());
  double bits = 0;
  for (const uint32_t count : counts) {
    if (count != 0) bits -= count * std::log2(count / size);
  }
  return bits / size;
}

}  // namespace

bool WorthStoringStretches(std::span<const uint8_t> fresh) {
  std::size_t compressed = 0;
  for (std::size_t at = 0; at + kEntropyBlock <= fresh.size(); at += kEntropyBlock) {
    if (BlockBits(fresh.subspan(at, kEntropyBlock)) >= kCompressedBits) compressed += kEntropyBlock;
  }
  // Below this, what stretches could save (about 1.4% of them) is not worth a second coding.
  constexpr std::size_t kLeastCompressed = 16 << 10;
  return compressed >= kLeastCompressed && compressed >= fresh.size() / 8;
}

std::vector<StoredStretch> ChooseStoredStretches(std::span<const float> bits) {
  // The best saving of the bytes so far, with the last byte stored (in) or coded (out), and
  // which of the two the best way to each state came from.
  const std::size_t size = bits.size();
  std::vector<bool> in_from_in(size);
  std::vector<bool> out_from_in(size);
  double in = -HUGE_VAL;
  double out = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const double saving = bits[i] - 8.0;
    const double start = out - kStretchCost;
    in_from_in[i] = in >= start;
    out_from_in[i] = in > out;
    const double next_in = std::max(in, start) + saving;
    out = std::max(in, out);
    in = next_in;
  }
  std::vector<StoredStretch> stretches;
  bool stored = in > out;
  std::size_t end = size;
  for (std::size_t i = size; i-- > 0;) {
    const bool before_stored = stored ? in_from_in[i] : out_from_in[i];
    if (stored && !before_stored) stretches.push_back({i, end - i});
    if (!stored && before_stored) end = i;
    stored = before_stored;
  }
  std::reverse(stretches.begin(), stretches.end());
  return stretches;
}

StretchSplit SplitAtStretches(std::span<const uint8_t> fresh, std::span<const StoredStretch> stretches) {
  StretchSplit split;
  PutNumber(split.Head, stretches.size());
  std::size_t coded_to = 0;
  std::size_t stored_size = 0;
  for (const StoredStretch& stretch : stretches) {
    PutNumber(split.Head, stretch.Start - coded_to);
    PutNumber(split.Head, stretch.Length);
    coded_to = stretch.Start + stretch.Length;
    stored_size += stretch.Length;
  }
  split.Head.reserve(split.Head.size() + stored_size);
  split.Rest.reserve(fresh.size() - stored_size);
  coded_to = 0;
  for (const StoredStretch& stretch : stretches) {
    split.Rest.insert(split.Rest.end(), fresh.begin() + coded_to, fresh.begin() + stretch.Start);
    split.Head.insert(split.Head.end(), fresh.begin() + stretch.Start, fresh.begin() + stretch.Start + stretch.Length);
    coded_to = stretch.Start + stretch.Length;
  }
  split.Rest.insert(split.Rest.end(), fresh.begin() + coded_to, fresh.end());
  return split;
}

}  // namespace sfx
