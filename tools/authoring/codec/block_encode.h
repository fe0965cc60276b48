#pragma once
// sfxpack's side of solid blocks (codec/block_data.h): one LZMA stream for the new versions of
// several files, coded after all their old versions.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "authoring/codec/output_watch.h"
#include "codec/block_data.h"

namespace sfx {

struct BlockSource {
  uint32_t Item = 0;  // the member's item index in the package
  std::span<const uint8_t> Old;
  std::span<const uint8_t> New;
};

// True when Members' old and new versions together fit the installer's window
// (kLargestBlockWindow).
bool FitsBlock(std::span<const BlockSource> members);

// The block (method byte first) of Members in their order, which must fit and make at least
// one byte; nothing once Watch (asked about the block's size so far) stops the encoder.
std::optional<std::vector<uint8_t>> EncodeBlock(std::span<const BlockSource> members, const OutputWatch& watch = {});

// Writes Members' item indices into Block's table, in order: the stream does not depend on
// where the items stand in the package. Block must have a table of as many members.
void SetBlockItems(std::span<uint8_t> block, std::span<const BlockSource> members);

}  // namespace sfx
