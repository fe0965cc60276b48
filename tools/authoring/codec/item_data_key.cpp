/*
 * Builds cache keys for item data from content hashes. Each hash must be 32 bytes and is copied
 * into a fixed array, or an Error is raised. A block's key takes one SHA-256 over all its members'
 * hashes, laid end to end in order.
 */
#include "authoring/codec/item_data_key.h"

#include <algorithm>

#include "authoring/platform/content_hash.h"
#include "base/error.h"
#include "codec/block_data.h"

namespace sfx {
namespace {

Sha256Bytes HashBytes(std::span<const uint8_t> hash) {
  Sha256Bytes bytes{};
  if (hash.size() != bytes.size()) throw Error("a content hash has 32 bytes");
  std::copy(hash.begin(), hash.end(), bytes.begin());
  return bytes;
}

}  // namespace

ItemDataKey DeltaKey(uint8_t method, std::span<const uint8_t> old_hash, std::span<const uint8_t> new_hash) {
  return {.Kind = CachedKind::Delta, .Method = method, .First = HashBytes(old_hash), .Second = HashBytes(new_hash)};
}

ItemDataKey CompressedKey(std::span<const uint8_t> data_hash) {
  return {.Kind = CachedKind::Compressed, .First = HashBytes(data_hash)};
}

ItemDataKey BlockKey(std::span<const MemberHashes> members) {
  std::vector<uint8_t> hashes;
  for (const MemberHashes& member : members) {
    // Each member adds its old hash, then its new one, so reordering members or swapping a pair
    // yields a different key.
    for (const std::span<const uint8_t> hash : {member.Old, member.New}) {
      const Sha256Bytes bytes = HashBytes(hash);
      hashes.insert(hashes.end(), bytes.begin(), bytes.end());
    }
  }
  // Second keeps its default, so block keys differ only by First.
  return {.Kind = CachedKind::Block, .Method = kDeltaBlock, .First = HashBytes(Sha256(hashes))};
}

}  // namespace sfx
