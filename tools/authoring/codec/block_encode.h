#pragma once
// sfxpack's side of solid blocks (codec/block_data.h): one LZMA stream for the new versions of
// several files, coded after all their old versions.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "authoring/codec/lzma_encode.h"
#include "authoring/codec/output_watch.h"
#include "codec/block_data.h"

namespace sfx {

// A block's match finder (window_match_finder.h): a block's window is large, and its files are
// held once, in it; a near window of the whole took four times as much again. On the bench's
// pairs, blocks came out within a few percent of those with a near window of 4 MB, and a far
// step of 16 made a boot loader's block 3% larger (bench/delta_bench).
inline constexpr FinderSizes kBlockFinder{.NearWindow = 1u << 20, .FarStep = 8};

struct BlockSource {
  uint32_t Item = 0;  // the member's item index in the package
  std::span<const uint8_t> Old;
  std::span<const uint8_t> New;
};

// A block's window as its encoder and the installer lay it out: every member's old version,
// then every new one, in the members' order.
struct BlockWindow {
  std::vector<uint8_t> Bytes;
  std::vector<BlockMember> Members;

  uint64_t OldSize() const;
  // Where each member's new version ends in Bytes.
  std::vector<uint64_t> NewEnds() const;
};

// The window of Members in their order.
BlockWindow LayOutBlock(std::span<const BlockSource> members);

// True when Members' old and new versions together fit the installer's window
// (kLargestBlockWindow).
bool FitsBlock(std::span<const BlockSource> members);

// The block (method byte first) of Members in their order, which must fit and make at least
// one byte; nothing once Watch (asked about the block's size so far) stops the encoder.
std::optional<std::vector<uint8_t>> EncodeBlock(std::span<const BlockSource> members, const OutputWatch& watch = {});
// The same for the members of Window.
std::optional<std::vector<uint8_t>> EncodeBlock(const BlockWindow& window, const OutputWatch& watch = {});
// The literal coder's settings of Window's block.
LzmaLiterals BlockLiterals(const BlockWindow& window);

// Writes Members' item indices into Block's table, in order: the stream does not depend on
// where the items stand in the package. Block must have a table of as many members.
void SetBlockItems(std::span<uint8_t> block, std::span<const BlockSource> members);

}  // namespace sfx
