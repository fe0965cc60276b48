// Which stretches of a new file sfxpack stores as they are: those where LZMA spent more than
// eight bits a byte, by more than naming a stretch costs; and which files it tries it for.
#include <gtest/gtest.h>

#include <numeric>

#include "authoring/codec/lzma_bit_costs.h"
#include "authoring/codec/lzma_encode.h"
#include "authoring/codec/stored_stretches.h"
#include "common/archive_bytes.h"

namespace sfx {
namespace {

// Bits for each byte: Cheap bits for the bytes outside the runs, Dear inside them.
std::vector<float> Bits(std::size_t size, std::vector<StoredStretch> dear_runs, float cheap, float dear) {
  std::vector<float> bits(size, cheap);
  for (const StoredStretch& run : dear_runs) std::fill_n(bits.begin() + run.Start, run.Length, dear);
  return bits;
}

TEST(StoredStretches, AreTheRunsWhereLzmaSpentMoreThanTheyHold) {
  struct Case {
    const char* Name;
    std::vector<float> Bits;
    std::vector<StoredStretch> Expected;
  };
  const Case cases[] = {
      {"runs worth storing, at the start, inside and at the end",
       Bits(10000, {{0, 1000}, {3000, 2000}, {9000, 1000}}, 2.0f, 8.2f), {{0, 1000}, {3000, 2000}, {9000, 1000}}},
      {"a run that saves less than naming it costs", Bits(10000, {{3000, 200}}, 2.0f, 8.2f), {}},
      {"runs close together are one stretch", Bits(10000, {{3000, 2000}, {5001, 2000}}, 2.0f, 8.2f), {{3000, 4001}}},
      {"bytes at eight bits or below", Bits(10000, {{3000, 5000}}, 2.0f, 8.0f), {}},
      {"every byte dear", Bits(5000, {}, 8.2f, 8.2f), {{0, 5000}}},
      {"nothing", {}, {}},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(ChooseStoredStretches(each.Bits), each.Expected) << each.Name;
  }
}

TEST(StoredStretches, SplittingPutsTheTableAndTheStretchesFirst) {
  const std::vector<uint8_t> file = {'a', 'b', 'X', 'Y', 'c', 'Z'};
  const StoredStretch stretches[] = {{2, 2}, {5, 1}};
  const StretchSplit split = SplitAtStretches(file, stretches);
  EXPECT_EQ(split.Head, (std::vector<uint8_t>{2, 2, 2, 1, 1, 'X', 'Y', 'Z'}));
  EXPECT_EQ(split.Rest, (std::vector<uint8_t>{'a', 'b', 'c'}));
}

// The bits are what the stream holds: together they come to its size.
TEST(StoredStretches, BitCostsAddUpToTheStream) {
  const std::vector<uint8_t> old = ArchiveBytes(1);
  const std::vector<uint8_t> fresh = ArchiveBytes(2);
  const std::vector<uint8_t> stored = EncodeLzmaAfter(old, fresh);
  const std::vector<float> bits = LzmaBitCosts(stored, fresh.size(), old);
  ASSERT_EQ(bits.size(), fresh.size());
  const double total = std::accumulate(bits.begin(), bits.end(), 0.0);
  EXPECT_NEAR(total / 8, static_cast<double>(stored.size() - 5), 8.0);
  // The unchanged entries cost next to nothing; a rebuilt one over eight bits a byte.
  const auto entry_bits = [&](std::size_t begin) {
    return std::accumulate(bits.begin() + begin + 100, bits.begin() + begin + 1900, 0.0) / 1800;
  };
  const std::size_t entry = fresh.size() / 48;
  EXPECT_LT(entry_bits(0), 0.5);
  EXPECT_GT(entry_bits(entry), 8.0);
}

TEST(StoredStretches, AreTriedForFilesThatHoldCompressedData) {
  std::vector<uint8_t> program(200000);
  for (std::size_t i = 0; i < program.size(); ++i) program[i] = "\x55\x8B\xEC\x83\xEC\x10\xE8"[i % 7] + (i / 997) % 5;
  EXPECT_FALSE(WorthStoringStretches(program));
  EXPECT_TRUE(WorthStoringStretches(ArchiveBytes(1)));
  // A little compressed data in a large program: not worth a second coding.
  std::vector<uint8_t> mixed = program;
  const std::vector<uint8_t> archive = ArchiveBytes(1);
  mixed.insert(mixed.end(), archive.begin(), archive.begin() + 20000);
  EXPECT_FALSE(WorthStoringStretches(mixed));
  EXPECT_FALSE(WorthStoringStretches({}));
}

}  // namespace
}  // namespace sfx
