// The byte patches that sfxpack computes, applied with the installer's own parser and page
// writer to a file in memory: each gives the new version exactly, and costs little more than
// the bytes that differ.
#include <gtest/gtest.h>

#include "authoring/codec/byte_diff.h"
#include "authoring/package/memory_file.h"
#include "base/error.h"
#include "codec/byte_patch_data.h"
#include "common/byte_diff_cases.h"
#include "engine/paged_writer.h"

namespace sfx {
namespace {

// The installer's applier without the file handle: parse, set the length, write the records.
std::vector<uint8_t> Apply(std::vector<uint8_t> file, std::span<const uint8_t> patch_data) {
  const BytePatch patch = ParseBytePatch(patch_data);
  MemoryFile target(std::move(file));
  if (target.Length() != patch.NewLength) target.SetLength(patch.NewLength);
  WriteRecordsPaged(target, patch);
  return target.Bytes();
}

TEST(ByteDiff, EveryPatchTurnsFromIntoToAndCostsLittleMoreThanTheDifference) {
  for (const auto& c : ByteDiffCases()) {
    SCOPED_TRACE(c.why);
    const std::vector<uint8_t> patch = ComputeBytePatch(c.from, c.to);
    EXPECT_EQ(Apply(c.from, patch), c.to);
    if (c.patch_size) {
      EXPECT_EQ(patch.size(), *c.patch_size);
    }
    // At worst every differing byte is a run of its own.
    const std::size_t differing = DifferingBytes(c);
    EXPECT_LE(patch.size(), 16 + differing * (8 + 1));
    if (differing > 0) {
      EXPECT_GE(patch.size(), 16 + 8 + differing);
    }
  }
}

TEST(ByteDiff, ScatteredChangesCostAboutTheirRecordsAndNoMore) {
  // 1% of a 64 KB file changed at random places: each change alone, or a few merged.
  std::vector<uint8_t> from = RandomBytes(64 * 1024, 9);
  std::vector<uint8_t> to = from;
  std::mt19937 random(10);
  for (int i = 0; i < 655; ++i) to[random() % to.size()] += 1;
  const ByteDiffCase c{"", from, to, std::nullopt};
  const std::size_t differing = DifferingBytes(c);
  const std::vector<uint8_t> patch = ComputeBytePatch(from, to);
  EXPECT_EQ(Apply(from, patch), to);
  EXPECT_LT(patch.size(), 16 + differing * 9);
  EXPECT_LT(patch.size(), to.size() / 10);
}

}  // namespace
}  // namespace sfx
