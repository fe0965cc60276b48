// Solid blocks: the new versions of several files decoded at once after all their old
// versions; a block that is damaged or claims more than its bytes or the window allow is
// refused with one message before anything is allocated for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/codec/block_encode.h"
#include "base/little_endian.h"
#include "codec/block_data.h"
#include "common/failure_message.h"
#include "common/noise_bytes.h"

namespace sfx {
namespace {

constexpr const char* kDamaged = "The update data is damaged";

// Three files that share a part (a library linked into each) and change it the same way; the
// middle one is new to be empty in its old version.
struct ThreeFiles {
  std::vector<uint8_t> shared_old = Noise(20000, 1);
  std::vector<uint8_t> shared_new = [this] {
    std::vector<uint8_t> changed = shared_old;
    for (std::size_t i = 0; i < changed.size(); i += 97) changed[i] ^= 0x33;
    return changed;
  }();
  std::vector<std::vector<uint8_t>> old, fresh;

  ThreeFiles() {
    for (unsigned i = 0; i < 3; ++i) {
      std::vector<uint8_t> own = Noise(3000 + i, 10 + i);
      old.push_back(i == 1 ? std::vector<uint8_t>{} : own);
      old.back().insert(old.back().end(), shared_old.begin(), shared_old.end());
      own[5] ^= 1;
      fresh.push_back(own);
      fresh.back().insert(fresh.back().end(), shared_new.begin(), shared_new.end());
    }
  }

  std::vector<BlockSource> Sources() const {
    std::vector<BlockSource> sources;
    for (uint32_t i = 0; i < 3; ++i) sources.push_back({.Item = 7 + i * 2, .Old = old[i], .New = fresh[i]});
    return sources;
  }
};

std::vector<uint8_t> Window(const BlockData& block, const std::vector<std::vector<uint8_t>>& old) {
  std::vector<uint8_t> window;
  for (const std::vector<uint8_t>& file : old) window.insert(window.end(), file.begin(), file.end());
  window.resize(block.OldSize + block.NewSize);
  return window;
}

TEST(Block, DecodesEveryMembersNewVersionAfterTheOldOnesAndPaysForASharedChangeOnce) {
  const ThreeFiles files;
  const std::vector<uint8_t> encoded = *EncodeBlock(files.Sources());
  // Three copies of 20,000 changed bytes of noise: the change is coded once.
  EXPECT_LT(encoded.size(), 20000u * 3 / 2);

  const BlockData block = ReadBlockData(encoded);
  ASSERT_EQ(block.Members.size(), 3u);
  EXPECT_EQ(block.Members[1].Item, 9u);
  EXPECT_EQ(block.Members[1].OldSize, files.old[1].size());
  std::vector<uint8_t> window = Window(block, files.old);
  DecodeBlock(block, window);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto start = window.begin() + static_cast<std::ptrdiff_t>(NewOffsetOf(block, i));
    EXPECT_EQ(std::vector<uint8_t>(start, start + static_cast<std::ptrdiff_t>(files.fresh[i].size())), files.fresh[i])
        << i;
    EXPECT_EQ(OldOffsetOf(block, i + 1) - OldOffsetOf(block, i), files.old[i].size());
  }
}

TEST(Block, AMissingOldVersionSpoilsOnlyTheNewVersionsThatReachIntoIt) {
  // Unrelated files: each new version comes from its own old one alone.
  std::vector<std::vector<uint8_t>> old{Noise(5000, 1), Noise(5000, 2)}, fresh = old;
  fresh[0][10] ^= 1;
  fresh[1][20] ^= 1;
  const std::vector<BlockSource> sources{{.Item = 0, .Old = old[0], .New = fresh[0]},
                                         {.Item = 1, .Old = old[1], .New = fresh[1]}};
  const std::vector<uint8_t> encoded = *EncodeBlock(sources);
  const BlockData block = ReadBlockData(encoded);
  std::vector<std::vector<uint8_t>> zeroed = old;
  std::fill(zeroed[0].begin(), zeroed[0].end(), 0);
  std::vector<uint8_t> window = Window(block, zeroed);
  DecodeBlock(block, window);
  const auto second = window.begin() + static_cast<std::ptrdiff_t>(NewOffsetOf(block, 1));
  EXPECT_EQ(std::vector<uint8_t>(second, second + 5000), fresh[1]);
  const auto first = window.begin() + static_cast<std::ptrdiff_t>(NewOffsetOf(block, 0));
  EXPECT_NE(std::vector<uint8_t>(first, first + 5000), fresh[0]);
}

TEST(Block, DamagedOrOversizedBlocksAreRefusedBeforeAnythingIsAllocated) {
  const ThreeFiles files;
  const std::vector<uint8_t> sound = *EncodeBlock(files.Sources());
  auto with = [&](auto change) {
    std::vector<uint8_t> block = sound;
    change(block);
    return block;
  };
  const struct {
    const char* name;
    std::vector<uint8_t> block;
  } cases[] = {
      {"empty", {}},
      {"another method", with([](auto& b) { b[0] = 1; })},
      {"no members", with([](auto& b) { PutU32(b, 1, 0); })},
      {"a table past the bytes", with([](auto& b) { PutU32(b, 1, 0x10000000); })},
      {"no room for the LZMA header", with([](auto& b) { b.resize(5 + 12 * 3 + 4); })},
      {"a window beyond 64 MB", with([](auto& b) { PutU32(b, 5 + 12 * 2 + 8, 64u << 20); })},
      {"nothing to make", std::vector<uint8_t>{kDeltaBlock, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0,
                                               0x5D, 0, 0, 1, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(FailureMessage([&] { ReadBlockData(c.block); }), kDamaged) << c.name;

  // The table holds, but the stream does not: cut short, or one byte too many.
  for (const auto& damaged : {with([](auto& b) { b.resize(b.size() - 3); }), with([](auto& b) { b.push_back(0); })}) {
    const BlockData block = ReadBlockData(damaged);
    std::vector<uint8_t> window = Window(block, files.old);
    EXPECT_EQ(FailureMessage([&] { DecodeBlock(block, window); }), kDamaged);
  }
  const BlockData block = ReadBlockData(sound);
  std::vector<uint8_t> small(10);
  EXPECT_EQ(FailureMessage([&] { DecodeBlock(block, small); }), kDamaged);
}

}  // namespace
}  // namespace sfx
