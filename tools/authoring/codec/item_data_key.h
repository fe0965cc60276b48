#pragma once
// Names a piece of item data by what it is made from, so that data made once (by sfxpack diff)
// can be found again (by sfxpack build, package/item_data_cache.h) for the same files whatever
// their names: a delta by its method and the content hashes of the old and the new file,
// LZMA-compressed data by the content hash of the data before compression.
#include <array>
#include <compare>
#include <cstdint>
#include <span>
#include <vector>

namespace sfx {

enum class CachedKind : uint8_t { Delta = 1, Compressed = 2 };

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

struct ItemDataEntry {
  ItemDataKey Key;
  std::vector<uint8_t> Data;
};

}  // namespace sfx
