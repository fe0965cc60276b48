#include "authoring/codec/item_data_key.h"

#include <algorithm>

#include "base/error.h"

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

}  // namespace sfx
