#pragma once
// A solid block: one LZMA stream that rebuilds the new versions of several files at once,
// coded after all their old versions. A change repeated in many files (a library linked into
// every program, a version stamp) is then paid for once, where a delta of each file on its own
// pays for it in each.
//
// Every member of a block is a rebuild item whose delta (codec/delta_data.h) is the block
// itself, method 4; the members share the block's bytes in the package.
//
//   offset  size    field
//   0       1       method: 4
//   1       4       member count n, at least 1
//   5       12 * n  for each member, in the block's order: its item's index in the package,
//                   the size of its old version and of its new version (4 bytes each)
//   5+12n   ...     LZMA data (codec/lzma_data.h) of the members' new versions one after
//                   another, coded after their old versions one after another as a preset
//                   dictionary
//
// The installer holds the window, the old versions and the new ones together, at most
// kLargestBlockWindow bytes: it reads every member's old version into it, decodes the block
// once, and takes each member's new version from it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sfx {

inline constexpr uint8_t kDeltaBlock = 4;
// Where the members' table begins, and the size of a member's entry in it.
inline constexpr std::size_t kBlockTableStart = 5;
inline constexpr std::size_t kBlockEntrySize = 12;

// What a 32-bit installer holds beside a mapped package of a few hundred megabytes.
inline constexpr uint64_t kLargestBlockWindow = 64u << 20;

struct BlockMember {
  uint32_t Item = 0;
  uint32_t OldSize = 0;
  uint32_t NewSize = 0;
};

struct BlockData {
  std::vector<BlockMember> Members;
  std::span<const uint8_t> Lzma;
  uint64_t OldSize = 0;  // the members' old versions together
  uint64_t NewSize = 0;  // and their new ones
};

// The block that Delta (with its method byte) holds. A block without members or whose new
// versions are all empty, whose table runs past its bytes, whose LZMA data is too short to have
// a header, or whose window is beyond kLargestBlockWindow raises the ItemRefusal "The update
// data is damaged". Only the table's entries are allocated, which its own bytes pay for.
BlockData ReadBlockData(std::span<const uint8_t> delta);

// The byte where each member's versions begin, in the window's old part and in its new part.
uint64_t OldOffsetOf(const BlockData& block, std::size_t member);
uint64_t NewOffsetOf(const BlockData& block, std::size_t member);

// Decodes Block into Window, which holds Block.OldSize + Block.NewSize bytes and has the old
// versions one after another at its start: the new versions follow them when it returns.
// Damaged LZMA data raises "The update data is damaged".
void DecodeBlock(const BlockData& block, std::span<uint8_t> window);

}  // namespace sfx
