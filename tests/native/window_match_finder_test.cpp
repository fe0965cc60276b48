// The encoder's own match finder for windows past a megabyte (deltas of large files, solid
// blocks): its streams decode to the data, it finds the old version wherever the change moved
// it, however far back, and it tells what each part of the data cost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/codec/block_encode.h"
#include "authoring/codec/block_shares.h"
#include "authoring/codec/delta_encode.h"
#include "authoring/codec/lzma_encode.h"
#include "codec/lzma_data.h"
#include "common/noise_bytes.h"

namespace sfx {
namespace {

// Bytes that look like program code: runs of a few instructions between bytes of noise.
std::vector<uint8_t> Code(std::size_t size, unsigned seed) {
  std::vector<uint8_t> code = Noise(size, seed);
  for (std::size_t i = 0; i < size; ++i) {
    if (i % 64 < 40) code[i] = static_cast<uint8_t>("\x55\x8B\xEC\x83\xEC\x10\xE8"[i % 7]);
  }
  return code;
}

std::vector<uint8_t> Decoded(std::span<const uint8_t> stored, std::size_t size, std::span<const uint8_t> preset) {
  std::vector<uint8_t> decoded;
  DecodeLzmaDataTo(stored, size, [&](std::span<const uint8_t> piece) { decoded.insert(decoded.end(), piece.begin(), piece.end()); },
                   preset);
  return decoded;
}

// An old version past the near window of 2 MB, so that the new version's matches lie beyond it,
// changed as new builds change: code moved by an insertion, bytes changed here and there, a part
// appended; and data past a megabyte with no preset at all.
TEST(WindowMatchFinder, StreamsDecodeAndFindTheOldVersionBeyondTheNearWindow) {
  const std::vector<uint8_t> old = Code((2u << 20) + 300000, 1);
  std::vector<uint8_t> moved = old;
  const std::vector<uint8_t> inserted = Noise(3000, 2);
  moved.insert(moved.begin() + 1000, inserted.begin(), inserted.end());
  for (std::size_t at = 5000; at < moved.size(); at += 7919) moved[at] ^= 0x5A;
  const std::vector<uint8_t> appended = Noise(20000, 3);
  moved.insert(moved.end(), appended.begin(), appended.end());
  const struct {
    const char* Name;
    std::vector<uint8_t> Preset;
    std::vector<uint8_t> Data;
    std::size_t Largest;  // the stream's size at most
  } cases[] = {
      // The insertion, the appended part and a few bytes for each change.
      {"a delta", old, moved, 3000 + 20000 + 300 * 10 + 2000},
      {"the same data again", old, old, 2000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<uint8_t> stored = EncodeLzmaAfter(c.Preset, c.Data, LiteralsFor(c.Data));
    EXPECT_LT(stored.size(), c.Largest);
    EXPECT_EQ(Decoded(stored, c.Data.size(), c.Preset), c.Data);
  }
  const std::span<const uint8_t> part = std::span(moved).first(1200000);
  const DecodedBytes compressed = DecodeLzmaData(EncodeLzmaData(part), part.size());
  EXPECT_TRUE(std::equal(part.begin(), part.end(), compressed.Bytes.get()));
}

// Members that share a change: the first to bring it pays for it, the others ride on it.
TEST(WindowMatchFinder, BlockSharesFallOnTheFirstMemberToBringAChange) {
  const std::vector<uint8_t> library = Code(600000, 4);
  std::vector<uint8_t> fixed = library;
  for (std::size_t at = 100; at < fixed.size(); at += 1500) fixed[at] ^= 0x33;
  std::vector<std::vector<uint8_t>> old, fresh;
  for (unsigned i = 0; i < 3; ++i) {
    const std::vector<uint8_t> own = Code(100000, 10 + i);
    old.push_back(own);
    old.back().insert(old.back().end(), library.begin(), library.end());
    fresh.push_back(own);
    fresh.back().insert(fresh.back().end(), fixed.begin(), fixed.end());
  }
  std::vector<BlockSource> sources;
  for (uint32_t i = 0; i < 3; ++i) sources.push_back({.Item = i, .Old = old[i], .New = fresh[i]});
  const BlockWindow window = LayOutBlock(sources);
  const std::vector<uint64_t> shares = MemberShares(window);
  ASSERT_EQ(shares.size(), 3u);
  EXPECT_GT(shares[0], 5 * shares[1]);
  EXPECT_GT(shares[0], 5 * shares[2]);
  // Weighed after the others, the first member rides on them in turn.
  const std::vector<BlockSource> reordered{sources[1], sources[2], sources[0]};
  EXPECT_LT(SharesAfter(LayOutBlock(reordered), 2).at(0), shares[0] / 5);
}

}  // namespace
}  // namespace sfx
