// diff's choice of the files that may share a solid block: their kind, which files have
// content in common, and which are left out before any block is made.
#include <gtest/gtest.h>

#include <vector>

#include "authoring/diff/block_choice.h"
#include "authoring/diff/shared_content.h"
#include "common/noise_bytes.h"

namespace sfx {
namespace {

std::vector<uint8_t> Joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(BlockChoice, AKindIsTheExtensionWithoutTheNumbersOfAVersion) {
  const struct {
    const char* path;
    const char* kind;
  } cases[] = {
      {"usr/lib/libssl.so.3", "so"}, {"lib/libsmb.so.0.0.1", "so"}, {"boot/Normal.MOD", "mod"},
      {"doc/changelog.Debian.gz", "gz"}, {"bin/README", ""}, {"conf.d/settings", ""}, {".profile", ""},
      {"lib/x.1", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(KindExtension(c.path), c.kind) << c.path;
}

// A library linked into two programs is found in both, wherever it lies in each; a file of its
// own content is found nowhere else, though its old version holds the same.
TEST(BlockChoice, ContentInCommonIsFoundWhereverItLies) {
  const std::vector<uint8_t> library = Noise(200000, 1);
  const std::vector<uint8_t> first = Joined(Noise(50000, 2), library);
  const std::vector<uint8_t> second = Joined(library, Noise(80000, 3));
  const std::vector<uint8_t> own = Noise(150000, 4);
  const std::vector<std::vector<uint64_t>> old_marks = {{}, {}, ContentMarks(own)};
  const std::vector<std::vector<uint64_t>> new_marks = {ContentMarks(first), ContentMarks(second), ContentMarks(own)};
  const std::vector<double> shared = SharedParts(old_marks, new_marks);
  EXPECT_NEAR(shared[0], 0.8, 0.1);
  EXPECT_NEAR(shared[1], 0.7, 0.1);
  EXPECT_EQ(shared[2], 0);
}

// Blocks take files by kind and then by name, within their window; a file too large for one,
// and a large change of content that no other file has, stay out.
TEST(BlockChoice, CandidatesGoByKindAndNameIntoWindows) {
  const auto candidate = [](const char* path, uint64_t size, double shared, uint64_t alone) {
    return BlockCandidate{.Relative = path, .OldSize = size, .NewSize = size, .Alone = alone, .SharedPart = shared};
  };
  const std::vector<BlockCandidate> candidates = {
      candidate("b/two.mod", 3u << 20, 1, 100),
      candidate("readme.txt", 1000, 1, 100),
      candidate("a/one.mod", 6u << 20, 1, 100),
      candidate("huge.mod", 17u << 20, 1, 100),            // past the window alone
      candidate("own.mod", 1u << 20, 0.01, 200000),        // its own content, much of it
      candidate("small-own.mod", 1u << 20, 0.01, 1000),    // its own content, little of it
      candidate("c/three.mod", 8u << 20, 1, 100),
  };
  const std::vector<std::size_t> ordered = BlockOrder(candidates);
  EXPECT_EQ(ordered, (std::vector<std::size_t>{2, 0, 6, 5, 1}));
  // Windows of 32 MB of old and new versions: 18 MB, and 16 more would pass it.
  const std::vector<std::vector<std::size_t>> groups = BlockGroups(candidates, ordered, kLargestDiffBlock);
  EXPECT_EQ(groups, (std::vector<std::vector<std::size_t>>{{2, 0}, {6, 5, 1}}));
}

}  // namespace
}  // namespace sfx
