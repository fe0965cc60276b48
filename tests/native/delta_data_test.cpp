// Deltas: what sfxpack's encoders write, the installer's decoder turns back into the new file
// from the old one, streamed in pieces; a delta that is damaged, of another method, or that
// does not fit the old file it is given is refused with one message.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "authoring/codec/copy_add_delta_encoder.h"
#include "authoring/codec/delta_encode.h"
#include "authoring/codec/lzma_encode.h"
#include "codec/delta_data.h"
#include "codec/lzma_data.h"
#include "common/archive_bytes.h"
#include "common/failure_message.h"
#include "common/largest_allocation.h"

namespace sfx {
namespace {

constexpr const char* kDamaged = "The update data is damaged";

// Something like a program: runs of code-like bytes with numbers in them.
std::vector<uint8_t> Program(std::size_t size, unsigned seed) {
  std::vector<uint8_t> bytes(size);
  std::mt19937 random(seed);
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = (i % 64) < 48 ? static_cast<uint8_t>("\x55\x8B\xEC\x83\xEC\x10\xE8\x00\x00\x00\x00\xC3"[i % 12] ^ (i / 4096))
                             : static_cast<uint8_t>(random());
  }
  return bytes;
}

// The next version of Old: a block inserted near the start (moving everything after it), a few
// bytes changed, and its end cut.
std::vector<uint8_t> NextVersion(const std::vector<uint8_t>& old) {
  std::vector<uint8_t> fresh = old;
  const std::vector<uint8_t> inserted = Program(777, 99);
  fresh.insert(fresh.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(300, fresh.size())), inserted.begin(),
               inserted.end());
  for (std::size_t i = 1000; i < fresh.size(); i += 5003) fresh[i] ^= 0x5A;
  fresh.resize(fresh.size() - std::min<std::size_t>(fresh.size(), 100));
  return fresh;
}

std::vector<uint8_t> LzmaDelta(std::span<const uint8_t> old, std::span<const uint8_t> fresh) {
  std::vector<uint8_t> delta{kDeltaLzmaAfterOld};
  const std::vector<uint8_t> body = EncodeLzmaAfter(old, fresh);
  delta.insert(delta.end(), body.begin(), body.end());
  return delta;
}

std::vector<uint8_t> Rebuild(std::span<const uint8_t> old, std::span<const uint8_t> delta, uint64_t new_size) {
  std::vector<uint8_t> joined;
  ApplyDelta(old, delta, new_size, [&](std::span<const uint8_t> piece) { joined.insert(joined.end(), piece.begin(), piece.end()); });
  return joined;
}

TEST(Delta, TheNewFileIsRebuiltFromTheOldOneAndASmallDelta) {
  struct Case {
    const char* Name;
    std::vector<uint8_t> Old, New;
  };
  const std::vector<uint8_t> program = Program(200000, 1);
  std::vector<uint8_t> noise(30000);
  std::mt19937 random(4);
  for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
  const Case cases[] = {
      {"next version", program, NextVersion(program)},
      {"same file", program, program},
      {"no old file", {}, program},
      {"emptied", program, {}},
      {"both empty", {}, {}},
      {"one byte each", {7}, {8}},
      {"archive with rebuilt entries", ArchiveBytes(1), ArchiveBytes(2)},
      {"nothing but new compressed data", program, noise},
  };
  for (const Case& each : cases) {
    for (const DeltaMethodName& method : kDeltaMethods) {
      const std::optional<std::vector<uint8_t>> delta = MakeDelta(each.Old, each.New, method.Method);
      ASSERT_TRUE(delta) << method.Name;
      EXPECT_EQ((*delta)[0], method.Method);
      EXPECT_EQ(Rebuild(each.Old, *delta, each.New.size()), each.New) << each.Name << " " << method.Name;
    }
  }
  // Moved code costs the delta little: far less than the new file compressed on its own.
  const std::vector<uint8_t> next = NextVersion(program);
  EXPECT_LT(LzmaDelta(program, next).size() * 4, EncodeLzmaData(next).size());
  // The rebuilt entries of an archive are stored as they are: smaller than LZMA makes them.
  const std::vector<uint8_t> old_archive = ArchiveBytes(1);
  const std::vector<uint8_t> new_archive = ArchiveBytes(2);
  const std::vector<uint8_t> stored = *MakeDelta(old_archive, new_archive, kDeltaLzmaStoredStretches);
  EXPECT_GE(stored[1], 20) << "stretches stored";
  EXPECT_LT(stored.size() + 200, LzmaDelta(old_archive, new_archive).size());
}

// sfxpack diff gives up a form as soon as it is larger than one already made: each encoder asks
// its watch as its output grows, stops soon after the output passes what the watch allows, and
// with a watch that never stops it writes what it writes unwatched.
TEST(Delta, AWatchedEncoderGivesUpOnceItsOutputPassesTheLimit) {
  const std::vector<uint8_t> old = Program(300000, 5);
  const std::vector<uint8_t> fresh = Program(300000, 6);
  struct Case {
    const char* Name;
    std::vector<uint8_t> Unwatched;
    std::function<std::optional<std::vector<uint8_t>>(const OutputWatch&)> Watched;
  };
  const Case cases[] = {
      {"compressed data", EncodeLzmaData(fresh), [&](const OutputWatch& watch) { return EncodeLzmaData(fresh, watch); }},
      {"LZMA after the old file", EncodeLzmaAfter(old, fresh),
       [&](const OutputWatch& watch) { return EncodeLzmaAfter(old, fresh, {}, watch); }},
      {"lzma delta", *MakeDelta(old, fresh, kDeltaLzmaAfterOld),
       [&](const OutputWatch& watch) { return MakeDelta(old, fresh, kDeltaLzmaAfterOld, watch); }},
      {"copy-add delta", *MakeDelta(old, fresh, kDeltaCopyAdd),
       [&](const OutputWatch& watch) { return MakeDelta(old, fresh, kDeltaCopyAdd, watch); }},
      {"copy-add body", MakeCopyAddDelta(old, fresh),
       [&](const OutputWatch& watch) { return MakeCopyAddDelta(old, fresh, watch); }},
  };
  for (const Case& c : cases) {
    ASSERT_GT(c.Unwatched.size(), 20000u) << c.Name;
    std::vector<uint64_t> asked;
    const std::optional<std::vector<uint8_t>> kept = c.Watched([&](uint64_t size_so_far) {
      asked.push_back(size_so_far);
      return false;
    });
    EXPECT_EQ(kept, c.Unwatched) << c.Name;
    ASSERT_FALSE(asked.empty()) << c.Name;
    EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end())) << c.Name;
    EXPECT_LE(asked.back(), c.Unwatched.size()) << c.Name;

    uint64_t stopped_at = 0;
    const std::optional<std::vector<uint8_t>> given_up = c.Watched([&](uint64_t size_so_far) {
      if (size_so_far <= 1000) return false;
      stopped_at = size_so_far;
      return true;
    });
    EXPECT_FALSE(given_up) << c.Name;
    EXPECT_GT(stopped_at, 1000u) << c.Name;
    EXPECT_LT(stopped_at, c.Unwatched.size() / 2) << c.Name;
  }
}

// Rebuilding with an LZMA delta holds both files in memory and takes several times as long as a
// copy: sfxpack makes one only while the two are at most 32 MB, and a copy-add delta beyond.
TEST(Delta, LzmaDeltasAreMadeForFilesOfUpTo32MbTogether) {
  EXPECT_EQ(kLargestLzmaDeltaFiles, 32u << 20);
  const std::vector<uint8_t> old(16u << 20);
  const std::vector<uint8_t> fresh((16u << 20) + 1);
  EXPECT_FALSE(MakeDelta(old, fresh, kDeltaLzmaAfterOld));
  EXPECT_FALSE(SmallestDelta(old, fresh, kDeltaLzmaAfterOld));
}

TEST(Delta, ADeltaThatDoesNotFitIsRefused) {
  const std::vector<uint8_t> old = Program(50000, 3);
  const std::vector<uint8_t> fresh = NextVersion(old);
  const std::vector<uint8_t> delta = LzmaDelta(old, fresh);
  std::vector<uint8_t> other_old = old;
  other_old.resize(old.size() / 2);
  std::vector<uint8_t> unknown_method = delta;
  unknown_method[0] = 0x7F;
  std::vector<uint8_t> flipped = delta;
  flipped[delta.size() / 2] ^= 0xFF;
  std::vector<uint8_t> longer = delta;
  longer.push_back(0);
  // A window too small for the old file: the decoder could not hold what the matches reach.
  std::vector<uint8_t> small_window = delta;
  small_window[2] = 0x00;
  small_window[3] = 0x10;
  small_window[4] = 0x00;
  small_window[5] = 0x00;
  struct Case {
    const char* Name;
    std::span<const uint8_t> Old;
    std::vector<uint8_t> Delta;
    uint64_t NewSize;
  };
  const Case cases[] = {
      {"empty", old, {}, fresh.size()},
      {"method only", old, {kDeltaLzmaAfterOld}, fresh.size()},
      {"unknown method", old, unknown_method, fresh.size()},
      {"cut short", old, std::vector<uint8_t>(delta.begin(), delta.end() - 20), fresh.size()},
      {"one byte more", old, longer, fresh.size()},
      {"larger declared size", old, delta, fresh.size() + 1},
      {"smaller declared size", old, delta, fresh.size() - 1},
      {"beyond the package's sizes", old, delta, uint64_t{1} << 40},
      {"window smaller than the old file", old, small_window, fresh.size()},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(FailureMessage([&] { Rebuild(each.Old, each.Delta, each.NewSize); }), kDamaged) << each.Name;
  }
  // Damage inside the stream, or the delta against another old file, may still decode: the
  // result hash is what catches it. Neither may read or write out of bounds (the sanitizers
  // watch).
  for (std::span<const uint8_t> wrong_old : {std::span<const uint8_t>(other_old), std::span<const uint8_t>()}) {
    try {
      EXPECT_NE(Rebuild(wrong_old, delta, fresh.size()), fresh);
    } catch (const std::exception&) {
    }
  }
  try {
    EXPECT_NE(Rebuild(old, flipped, fresh.size()), fresh);
  } catch (const std::exception&) {
  }
}

// The table of stored stretches is checked whole before anything is decoded or allocated.
TEST(Delta, AStretchTableThatDoesNotFitIsRefused) {
  const std::vector<uint8_t> old = ArchiveBytes(1);
  const std::vector<uint8_t> lzma_body = EncodeLzmaAfter(old, std::vector<uint8_t>(100, 'x'));
  // Method 3 with Table, Stored and the LZMA data of 100 coded bytes.
  const auto delta = [&](std::vector<uint8_t> table, std::size_t stored) {
    std::vector<uint8_t> bytes;
    // Room for all at once: growing a vector of one byte trips GCC 12's -Warray-bounds.
    bytes.reserve(1 + table.size() + stored + lzma_body.size());
    bytes.push_back(kDeltaLzmaStoredStretches);
    bytes.insert(bytes.end(), table.begin(), table.end());
    bytes.insert(bytes.end(), stored, uint8_t{0xEE});
    bytes.insert(bytes.end(), lzma_body.begin(), lzma_body.end());
    return bytes;
  };
  std::vector<uint8_t> expected(100, 'x');
  expected.insert(expected.begin() + 40, 7, uint8_t{0xEE});
  expected.insert(expected.end(), 3, uint8_t{0xEE});
  // Two stretches: 7 bytes after 40 coded ones, and 3 at the end after the other 60.
  ASSERT_EQ(Rebuild(old, delta({2, 40, 7, 60, 3}, 10), 110), expected);
  ASSERT_EQ(Rebuild(old, delta({0}, 0), 100), std::vector<uint8_t>(100, 'x'));
  struct Case {
    const char* Name;
    std::vector<uint8_t> Delta;
    uint64_t NewSize;
  };
  const Case cases[] = {
      {"no table", {kDeltaLzmaStoredStretches}, 100},
      {"more stretches than the body could name", delta({0x80, 0x80, 0x04}, 0), 100},
      {"a stretch of no bytes", delta({1, 10, 0}, 0), 100},
      {"stretches beyond the new file", delta({1, 10, 0x80, 0x01}, 128), 110},
      {"gaps beyond the coded bytes", delta({2, 40, 7, 61, 3}, 10), 110},
      {"stored bytes cut short", delta({2, 40, 7, 60, 3}, 9), 110},
      {"stored bytes past the table, with nothing after it", {kDeltaLzmaStoredStretches, 1, 0, 2}, 2},
      {"a number of more than 64 bits", delta({1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 1}, 1), 101},
      {"a number that does not end", {kDeltaLzmaStoredStretches, 1, 0x80}, 100},
      {"coded part of another size", delta({2, 40, 7, 60, 3}, 10), 111},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(FailureMessage([&] { Rebuild(old, each.Delta, each.NewSize); }), kDamaged) << each.Name;
  }
}

// A table costs no memory of its own: one that names as many stretches as its bytes can, each
// sound but none with its bytes behind the table, is refused without an allocation near the
// size of the stretches it names.
TEST(Delta, AStretchTableIsReadWithoutMemoryForItsStretches) {
  constexpr uint64_t kCount = 1u << 20;
  std::vector<uint8_t> delta{kDeltaLzmaStoredStretches, 0x80, 0x80, 0x40};  // the count, 2^20
  for (uint64_t i = 0; i < kCount; ++i) delta.insert(delta.end(), {0, 1});  // no gap, one byte
  std::string failure;
  const std::size_t largest =
      LargestAllocation([&] { failure = FailureMessage([&] { Rebuild({}, delta, kCount); }); });
  EXPECT_EQ(failure, kDamaged);
  EXPECT_LT(largest, delta.size() / 16);
}

}  // namespace
}  // namespace sfx
