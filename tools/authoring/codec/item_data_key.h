#pragma once
// Names a piece of item data by what it is made from, so that data made once (by sfxpack diff)
// can be found again (by sfxpack build, package/item_data_cache.h) for the same files whatever
// their names: a delta by its method and the content hashes of the old and the new file,
// LZMA-compressed data by the content hash of the data before compression, a solid block by
// the content hashes of its members' files in its order.
#include <array>
#include <compare>
#include <cstdint>
#include <span>
#include <vector>

namespace sfx {

enum class CachedKind : uint8_t { Delta = 1, Compressed = 2, Block = 3 };

using Sha256Bytes = std::array<uint8_t, 32>;

struct ItemDataKey {
  CachedKind Kind = CachedKind::Delta;
  uint8_t Method = 0;
  Sha256Bytes First{};
  Sha256Bytes Second{};
  auto operator<=>(const ItemDataKey&) const = default;
};

// The key of the delta from the file hashed Old_hash to the one hashed New_hash by Method.
// Raises when a hash is not 32 bytes long.
ItemDataKey DeltaKey(uint8_t method, std::span<const uint8_t> old_hash, std::span<const uint8_t> new_hash);
// The key of data hashed Data_hash, LZMA-compressed as build compresses item data.
ItemDataKey CompressedKey(std::span<const uint8_t> data_hash);

struct MemberHashes {
  std::span<const uint8_t> Old;
  std::span<const uint8_t> New;
};
// The key of the solid block whose members' files are hashed Members, in the block's order.
// The members' item indices are no part of it: the block is the same stream wherever its items
// stand, and build writes their indices into the table it takes. Raises as DeltaKey.
ItemDataKey BlockKey(std::span<const MemberHashes> members);

struct ItemDataEntry {
  ItemDataKey Key;
  std::vector<uint8_t> Data;
};

}  // namespace sfx
