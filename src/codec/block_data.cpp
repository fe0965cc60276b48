#include "codec/block_data.h"

#include "base/little_endian.h"
#include "codec/damaged_data.h"
#include "codec/lzma_data.h"
#include "codec/lzma_decoder_state.h"

namespace sfx {

BlockData ReadBlockData(std::span<const uint8_t> delta) {
  if (delta.size() < kBlockTableStart || delta[0] != kDeltaBlock) ThrowDamagedData();
  const uint32_t count = GetU32(delta, 1);
  const std::size_t room = delta.size() - kBlockTableStart;
  if (count == 0 || count > room / kBlockEntrySize || room - count * kBlockEntrySize < kLzmaHeaderSize) ThrowDamagedData();
  BlockData block;
  block.Members.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = kBlockTableStart + i * kBlockEntrySize;
    BlockMember& member = block.Members[i];
    member.Item = GetU32(delta, entry);
    member.OldSize = GetU32(delta, entry + 4);
    member.NewSize = GetU32(delta, entry + 8);
    block.OldSize += member.OldSize;
    block.NewSize += member.NewSize;
    if (block.OldSize + block.NewSize > kLargestBlockWindow) ThrowDamagedData();
  }
  // A block makes something: the window would otherwise have no room for the decoder to end in.
  if (block.NewSize == 0) ThrowDamagedData();
  block.Lzma = delta.subspan(kBlockTableStart + count * kBlockEntrySize);
  return block;
}

uint64_t OldOffsetOf(const BlockData& block, std::size_t member) {
  uint64_t offset = 0;
  for (std::size_t i = 0; i < member; ++i) offset += block.Members[i].OldSize;
  return offset;
}

uint64_t NewOffsetOf(const BlockData& block, std::size_t member) {
  uint64_t offset = block.OldSize;
  for (std::size_t i = 0; i < member; ++i) offset += block.Members[i].NewSize;
  return offset;
}

void DecodeBlock(const BlockData& block, std::span<uint8_t> window) {
  if (window.size() != block.OldSize + block.NewSize) ThrowDamagedData();
  LzmaDecoderState tables(block.Lzma.first(kLzmaHeaderSize));
  // The whole window, whatever dictionary the header names: the stream never wraps around it,
  // so the new versions end up whole behind the old ones.
  tables.Start(window.data(), window.size(), window.first(static_cast<std::size_t>(block.OldSize)));
  std::span<const uint8_t> input = block.Lzma.subspan(kLzmaHeaderSize);
  uint64_t remaining = block.NewSize;
  do {
    remaining -= tables.DecodePiece(input, remaining).size();
  } while (remaining != 0);
}

}  // namespace sfx
