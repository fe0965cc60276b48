#pragma once
// The item data that sfxpack diff made while it chose each changed file's form, kept in a file
// beside the manifest ("update.manifest.cache") so that sfxpack build takes it instead of making
// the same delta or compression again, which costs as long as the diff did.
//
// The file is outside input like any other: a header that is not this sfxpack's, or an entry
// that runs past the end, makes the whole file unusable; an entry whose data does not have its
// recorded hash is passed over. What an entry's data means is for the caller to check
// (cached_item_data.h): the cache only finds data under a key.
//
// Layout, numbers little-endian:
//   offset  size  field
//   0       8     magic "sfxcache"
//   8       4     format version (kItemDataCacheFormat)
//   12      2     length of the producer text, at most kLargestProducerText
//   14      ...   producer: the sfxpack version that wrote it (another one may encode otherwise)
//   then entries to the end of the file, each:
//   0       1     kind: 1 a delta, 2 data LZMA-compressed, 3 a solid block
//   1       1     delta method (codec/delta_data.h); 0 for compressed data; 4 for a block
//   2       32    delta: SHA-256 of the old file; compressed: SHA-256 of the data before
//                 compression; block: SHA-256 of its members' hashes (codec/item_data_key.h)
//   34      32    delta: SHA-256 of the new file; otherwise zeros
//   66      32    SHA-256 of the entry's data
//   98      4     length of the entry's data, at most 0x7FFFFFFF
//   102     ...   data: the delta (method byte first); the LZMA data, or nothing when compressing
//                 leaves the data no smaller (build then stores it as it is); the block
//                 (codec/block_data.h), whose item indices build writes anew
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/codec/item_data_key.h"
#include "authoring/platform/file_io.h"

namespace sfx {

inline constexpr uint32_t kItemDataCacheFormat = 1;
inline constexpr std::size_t kLargestProducerText = 256;

// The cache that belongs to the manifest at Manifest_path.
std::string ItemDataCachePath(const std::string& manifest_path);

// Reads a cache lazily: opening it reads its header and the headers of its entries; Find reads
// one entry's data.
class ItemDataCache {
 public:
  // No cache: finds nothing.
  ItemDataCache() = default;
  // The cache at Path, written by Producer; a cache that is missing finds nothing and has no
  // Problem; one that cannot be read, is not this sfxpack's or is damaged finds nothing either,
  // and Problem says why.
  ItemDataCache(const std::string& path, std::string_view producer);

  bool Contains(const ItemDataKey& key) const { return entries_.contains(key); }
  // The data under Key when the cache has it whole, with the hash it was written with.
  std::optional<std::vector<uint8_t>> Find(const ItemDataKey& key);
  // Why the whole cache is not used; empty when it is (or when there is none).
  const std::string& Problem() const { return problem_; }
  std::size_t EntryCount() const { return entries_.size(); }

 private:
  struct Entry {
    uint64_t Offset = 0;
    uint32_t Size = 0;
    Sha256Bytes Hash{};
  };

  void ReadIndex(std::string_view producer);

  std::ifstream in_;
  std::map<ItemDataKey, Entry> entries_;
  std::string problem_;
};

// Writes a cache entry by entry, as diff chooses the forms, through an OutputFile: the cache
// takes its place only once it is whole. A failure is never the diff's: the writer stops and
// Commit tells it as a warning.
class ItemDataCacheWriter {
 public:
  ItemDataCacheWriter(const std::string& path, std::string_view producer);

  // A key written before is not written again.
  void Add(const ItemDataKey& key, std::span<const uint8_t> data);
  // Moves the cache into place. The warning when it could not be written; empty when it was.
  std::string Commit();

 private:
  template <typename Work>
  void Try(Work&& work);

  std::optional<OutputFile> out_;
  std::set<ItemDataKey> written_;
  std::string failure_;
};

}  // namespace sfx
