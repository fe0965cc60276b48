/*
 * Checks the arena: records from one byte to beyond a block, each at alignments 1, 2, 4 and 8, are
 * aligned and never overlap, and after Release the arena still hands out memory. It also checks
 * that ArenaAllocator lets a std::list draw ten thousand nodes from one arena.
 */
#include "base/arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <list>

namespace sfx {
namespace {

TEST(Arena, HandsOutAlignedSeparateRecordsOfAnySize) {
  Arena arena;
  struct Piece {
    std::byte* At;
    std::size_t Size;
  };
  std::vector<Piece> pieces;
  // Odd sizes put every alignment to work; the 3 MB record is larger than any block.
  for (std::size_t size : {1u, 3u, 8u, 24u, 5000u, 3u * 1024 * 1024, 7u, 70000u}) {
    for (std::size_t alignment : {1u, 2u, 4u, 8u}) {
      auto* at = static_cast<std::byte*>(arena.Allocate(size, alignment));
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(at) % alignment, 0u);
      // Each of the 32 records is filled with its own index, 0 to 31, so a later record that
      // overlapped it would show up as a wrong byte below.
      std::memset(at, static_cast<int>(pieces.size()), size);
      pieces.push_back({at, size});
    }
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    for (std::size_t b = 0; b < pieces[i].Size; ++b) {
      ASSERT_EQ(pieces[i].At[b], static_cast<std::byte>(i)) << "record " << i << " was overwritten";
    }
  }
  arena.Release();
  EXPECT_NE(arena.Allocate(16, 8), nullptr);
}

TEST(Arena, ServesStandardContainers) {
  Arena arena;
  std::list<int, ArenaAllocator<int>> numbers{ArenaAllocator<int>(&arena)};
  for (int i = 0; i < 10000; ++i) numbers.push_back(i);
  EXPECT_EQ(numbers.size(), 10000u);
  EXPECT_EQ(numbers.back(), 9999);
}

}  // namespace
}  // namespace sfx
