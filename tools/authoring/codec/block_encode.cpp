/*
 * Lays out solid blocks and encodes them. LayOutBlock copies every member's old version and then
 * every new one into one window. EncodeBlock writes the method byte, the member count and a table
 * holding each member's item, old size and new size, then appends the LZMA stream of the window,
 * coded from the end of the old versions. SetBlockItems later rewrites only the table's item
 * indices.
 */
#include "authoring/codec/block_encode.h"

#include <algorithm>

#include "authoring/codec/delta_encode.h"
#include "authoring/codec/lzma_encode.h"
#include "base/error.h"
#include "base/little_endian.h"

namespace sfx {

uint64_t BlockWindow::OldSize() const {
  uint64_t size = 0;
  for (const BlockMember& member : Members) size += member.OldSize;
  return size;
}

std::vector<uint64_t> BlockWindow::NewEnds() const {
  std::vector<uint64_t> ends;
  uint64_t end = OldSize();
  // Ends are cumulative after all old versions: old sizes 10 and 20 with new sizes 5 and 7 give
  // ends of 35 and 42.
  for (const BlockMember& member : Members) ends.push_back(end += member.NewSize);
  return ends;
}

BlockWindow LayOutBlock(std::span<const BlockSource> members) {
  if (members.empty() || !FitsBlock(members)) throw Error("the files are too large for one block");
  BlockWindow window;
  uint64_t size = 0;
  for (const BlockSource& member : members) {
    window.Members.push_back({member.Item, static_cast<uint32_t>(member.Old.size()), static_cast<uint32_t>(member.New.size())});
    size += uint64_t{member.Old.size()} + member.New.size();
  }
  // One reservation for the whole window keeps the two copy passes below from reallocating.
  OutOfMemoryAsError([&] { window.Bytes.reserve(size); });
  for (const BlockSource& member : members) window.Bytes.insert(window.Bytes.end(), member.Old.begin(), member.Old.end());
  for (const BlockSource& member : members) window.Bytes.insert(window.Bytes.end(), member.New.begin(), member.New.end());
  return window;
}

bool FitsBlock(std::span<const BlockSource> members) {
  uint64_t window = 0;
  for (const BlockSource& member : members) window += uint64_t{member.Old.size()} + member.New.size();
  return window <= kLargestBlockWindow;
}

std::optional<std::vector<uint8_t>> EncodeBlock(std::span<const BlockSource> members, const OutputWatch& watch) {
  return EncodeBlock(LayOutBlock(members), watch);
}

std::optional<std::vector<uint8_t>> EncodeBlock(const BlockWindow& window, const OutputWatch& watch) {
  const std::vector<BlockMember>& members = window.Members;
  // A window built elsewhere gets the same size and emptiness checks as LayOutBlock's.
  if (members.empty() || window.Bytes.size() > kLargestBlockWindow) throw Error("the files are too large for one block");
  const uint64_t old_size = window.OldSize();
  // With no new bytes past the old versions, there would be nothing to code.
  if (old_size >= window.Bytes.size()) throw Error("a block must make at least one byte");
  std::vector<uint8_t> block(kBlockTableStart + kBlockEntrySize * members.size());
  block[0] = kDeltaBlock;
  PutU32(block, 1, static_cast<uint32_t>(members.size()));
  for (std::size_t i = 0; i < members.size(); ++i) {
    PutU32(block, kBlockTableStart + kBlockEntrySize * i, members[i].Item);
    PutU32(block, kBlockTableStart + kBlockEntrySize * i + 4, members[i].OldSize);
    PutU32(block, kBlockTableStart + kBlockEntrySize * i + 8, members[i].NewSize);
  }
  const std::size_t table = block.size();
  const OutputWatch lzma_watch =
      watch ? OutputWatch([&](uint64_t size_so_far) { return watch(table + size_so_far); }) : OutputWatch();
  std::optional<std::vector<uint8_t>> lzma =
      EncodeLzmaWindow(window.Bytes, old_size, BlockLiterals(window), lzma_watch, nullptr, kBlockFinder);
  // When the watch stops the encoder, nothing is returned.
  if (!lzma) return std::nullopt;
  block.insert(block.end(), lzma->begin(), lzma->end());
  return block;
}

LzmaLiterals BlockLiterals(const BlockWindow& window) {
  // The first new version's kind chooses the literal coder's settings for all: a block takes
  // files of one kind, as far as it can.
  return LiteralsFor(std::span(window.Bytes).subspan(static_cast<std::size_t>(window.OldSize())));
}

void SetBlockItems(std::span<uint8_t> block, std::span<const BlockSource> members) {
  // Only the item slots change, so the stream after the table stays valid.
  if (block.size() < kBlockTableStart + kBlockEntrySize * members.size()) throw Error("the block's table has no room for its members");
  for (std::size_t i = 0; i < members.size(); ++i) PutU32(block, kBlockTableStart + kBlockEntrySize * i, members[i].Item);
}

}  // namespace sfx
