#include "authoring/codec/block_encode.h"

#include <algorithm>

#include "authoring/codec/delta_encode.h"
#include "authoring/codec/lzma_encode.h"
#include "base/error.h"
#include "base/little_endian.h"

namespace sfx {

bool FitsBlock(std::span<const BlockSource> members) {
  uint64_t window = 0;
  for (const BlockSource& member : members) window += uint64_t{member.Old.size()} + member.New.size();
  return window <= kLargestBlockWindow;
}

std::optional<std::vector<uint8_t>> EncodeBlock(std::span<const BlockSource> members, const OutputWatch& watch) {
  if (members.empty() || !FitsBlock(members)) throw Error("the files are too large for one block");
  std::vector<uint8_t> block(kBlockTableStart + kBlockEntrySize * members.size());
  block[0] = kDeltaBlock;
  PutU32(block, 1, static_cast<uint32_t>(members.size()));
  SetBlockItems(block, members);
  std::vector<std::span<const uint8_t>> old;
  std::vector<std::span<const uint8_t>> fresh;
  bool makes_something = false;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const BlockSource& member = members[i];
    PutU32(block, kBlockTableStart + kBlockEntrySize * i + 4, static_cast<uint32_t>(member.Old.size()));
    PutU32(block, kBlockTableStart + kBlockEntrySize * i + 8, static_cast<uint32_t>(member.New.size()));
    old.push_back(member.Old);
    fresh.push_back(member.New);
    makes_something = makes_something || !member.New.empty();
  }
  if (!makes_something) throw Error("a block must make at least one byte");
  const std::size_t table = block.size();
  const OutputWatch lzma_watch =
      watch ? OutputWatch([&](uint64_t size_so_far) { return watch(table + size_so_far); }) : OutputWatch();
  // The first member's kind chooses the literal coder's settings for all: a block takes files
  // of one kind, as far as it can.
  const auto first_new = std::find_if(fresh.begin(), fresh.end(), [](auto piece) { return !piece.empty(); });
  std::optional<std::vector<uint8_t>> lzma = EncodeLzmaAfter(old, fresh, LiteralsFor(*first_new), lzma_watch);
  if (!lzma) return std::nullopt;
  block.insert(block.end(), lzma->begin(), lzma->end());
  return block;
}

void SetBlockItems(std::span<uint8_t> block, std::span<const BlockSource> members) {
  if (block.size() < kBlockTableStart + kBlockEntrySize * members.size()) throw Error("the block's table has no room for its members");
  for (std::size_t i = 0; i < members.size(); ++i) PutU32(block, kBlockTableStart + kBlockEntrySize * i, members[i].Item);
}

}  // namespace sfx
