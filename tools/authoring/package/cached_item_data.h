#pragma once
// sfxpack build's side of the cache that diff leaves beside the manifest (item_data_cache.h):
// data from it only where it does what making it anew would. A delta must rebuild the new file
// from the old one, a block every member's new file from the old ones, and compressed data must
// decode to the data; the key already names the
// content hashes of the files build read. Checking costs a decoding, a small part of the encoding
// it spares. An entry that fails the check is counted and made anew.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "authoring/codec/block_encode.h"
#include "authoring/package/item_data_cache.h"

namespace sfx {

class CachedItemData {
 public:
  explicit CachedItemData(ItemDataCache& cache) : cache_(cache) {}

  // The delta by Method from Old to New, hashed Old_hash and New_hash; none when the cache has
  // no such delta that rebuilds New.
  std::optional<std::vector<uint8_t>> Delta(uint8_t method, std::span<const uint8_t> old, std::span<const uint8_t> fresh,
                                            std::span<const uint8_t> old_hash, std::span<const uint8_t> new_hash);
  // Data as build stores it with "compress = lzma": its LZMA data, or nothing (an empty vector)
  // when compressing leaves it no smaller; none when the cache has no entry for Data whose LZMA
  // data decodes to it.
  std::optional<std::vector<uint8_t>> Compressed(std::span<const uint8_t> data);
  // The solid block of Members, in their order, whose files are hashed Hashes, with the members'
  // item indices in its table; none when the cache has no such block that rebuilds every
  // member's new file from the old ones.
  std::optional<std::vector<uint8_t>> Block(std::span<const BlockSource> members, std::span<const MemberHashes> hashes);

  std::size_t Taken() const { return taken_; }
  // Entries found under their key that were damaged or did not give the files' content.
  std::size_t Refused() const { return refused_; }
  // What the vendor should hear about the cache at Path: that it could not be used, or how many
  // of its entries were not; one line each.
  std::vector<std::string> Warnings(const std::string& path) const;

 private:
  // The entry under Key when Sound says that it gives what it should.
  std::optional<std::vector<uint8_t>> Checked(const ItemDataKey& key,
                                              const std::function<bool(std::span<const uint8_t>)>& sound);

  ItemDataCache& cache_;
  std::size_t taken_ = 0;
  std::size_t refused_ = 0;
};

}  // namespace sfx
