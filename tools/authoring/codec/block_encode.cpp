#include "authoring/codec/block_encode.h"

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
  std::vector<uint8_t> block(5 + 12 * members.size());
  block[0] = kDeltaBlock;
  PutU32(block, 1, static_cast<uint32_t>(members.size()));
  std::vector<uint8_t> old;
  std::vector<uint8_t> fresh;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const BlockSource& member = members[i];
    PutU32(block, 5 + 12 * i, member.Item);
    PutU32(block, 9 + 12 * i, static_cast<uint32_t>(member.Old.size()));
    PutU32(block, 13 + 12 * i, static_cast<uint32_t>(member.New.size()));
    old.insert(old.end(), member.Old.begin(), member.Old.end());
    fresh.insert(fresh.end(), member.New.begin(), member.New.end());
  }
  if (fresh.empty()) throw Error("a block must make at least one byte");
  const std::size_t table = block.size();
  const OutputWatch lzma_watch =
      watch ? OutputWatch([&](uint64_t size_so_far) { return watch(table + size_so_far); }) : OutputWatch();
  std::optional<std::vector<uint8_t>> lzma = EncodeLzmaAfter(old, fresh, LiteralsFor(fresh), lzma_watch);
  if (!lzma) return std::nullopt;
  block.insert(block.end(), lzma->begin(), lzma->end());
  return block;
}

}  // namespace sfx
