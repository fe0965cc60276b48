/*
 * Reads and writes the item data cache file. The reader's constructor checks the header, whose
 * magic, format and producer text must match, then walks every entry header into a key-to-entry
 * map of offsets, sizes and hashes, leaving the data in the file. Find later seeks to one entry
 * and accepts its data only when its SHA-256 matches. The writer writes the header, then appends
 * each entry's header and data through an OutputFile. Try records the first failure, drops the
 * output and turns every later call into nothing, and Commit reports that failure as a warning.
 */
#include "authoring/package/item_data_cache.h"

#include <algorithm>
#include <filesystem>

#include "authoring/platform/content_hash.h"
#include "authoring/platform/utf8_path.h"
#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "base/error.h"

namespace sfx {
namespace {

constexpr std::string_view kMagic = "sfxcache";
// 8 bytes of magic, 4 of format and 2 of producer length.
constexpr std::size_t kFixedHeaderSize = 14;  // magic, format, producer length
// Kind 1, method 1, three 32-byte hashes and a 4-byte size: 102 bytes.
constexpr std::size_t kEntryHeaderSize = 102;
constexpr uint32_t kLargestEntryData = 0x7FFFFFFF;

Sha256Bytes Take32(ByteReader& reader) {
  Sha256Bytes bytes{};
  reader.ReadExact(bytes.data(), bytes.size());
  return bytes;
}

// Fills Bytes from the stream's position; false when the file ends first.
bool ReadBytes(std::ifstream& in, std::span<uint8_t> bytes) {
  if (bytes.empty()) return true;
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(in);
}

}  // namespace

std::string ItemDataCachePath(const std::string& manifest_path) { return manifest_path + ".cache"; }

ItemDataCache::ItemDataCache(const std::string& path, std::string_view producer) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(PathOfText(path), error);
  // No file at all: no entries and no Problem.
  if (!std::filesystem::exists(status)) return;
  in_.open(path, std::ios::binary);
  // A path that exists but is not a regular file, or cannot be opened, is a Problem.
  if (!std::filesystem::is_regular_file(status) || !in_) {
    problem_ = "cannot be read";
    return;
  }
  try {
    ReadIndex(producer);
  } catch (const Error& failure) {
    problem_ = failure.Message();
    // A partly read index is dropped whole, so a damaged cache finds nothing.
    entries_.clear();
  }
}

void ItemDataCache::ReadIndex(std::string_view producer) {
  in_.seekg(0, std::ios::end);
  const std::streamoff end = in_.tellg();
  if (end < 0) throw Error("cannot be read");
  const auto size = static_cast<uint64_t>(end);
  in_.seekg(0);

  std::vector<uint8_t> head(kFixedHeaderSize);
  if (!ReadBytes(in_, head)) throw Error("is not a cache of sfxpack's");
  ByteReader fixed(head);
  if (fixed.ReadText(kMagic.size()) != kMagic) throw Error("is not a cache of sfxpack's");
  const uint32_t format = fixed.ReadU32();
  const uint16_t producer_size = fixed.ReadU16();
  // A producer length larger than the rest of the file is refused before anything is allocated for
  // it.
  if (format != kItemDataCacheFormat || producer_size > kLargestProducerText || producer_size > size - kFixedHeaderSize) {
    throw Error("was written by another version of sfxpack");
  }
  std::vector<uint8_t> written_by(producer_size);
  // Only the same producer text is accepted, since another version may encode otherwise.
  if (!ReadBytes(in_, written_by) || std::string_view(reinterpret_cast<const char*>(written_by.data()), producer_size) != producer) {
    throw Error("was written by another version of sfxpack");
  }

  uint64_t at = kFixedHeaderSize + producer_size;
  std::vector<uint8_t> header(kEntryHeaderSize);
  while (at < size) {
    // Checking the remaining size first reports a truncated entry without a failed read.
    if (size - at < kEntryHeaderSize || !ReadBytes(in_, header)) throw Error("is damaged: it ends within an entry");
    ByteReader reader(header);
    const uint8_t kind = reader.ReadU8();
    // Designated initializers are evaluated in order, so the fields are read in the header's
    // order.
    ItemDataKey key{.Kind = static_cast<CachedKind>(kind), .Method = reader.ReadU8()};
    key.First = Take32(reader);
    key.Second = Take32(reader);
    Entry entry{.Offset = at + kEntryHeaderSize};
    entry.Hash = Take32(reader);
    entry.Size = reader.ReadU32();
    // The kind is checked only after the whole header has been read; only the three known kinds
    // pass.
    if (kind < static_cast<uint8_t>(CachedKind::Delta) || kind > static_cast<uint8_t>(CachedKind::Block)) {
      throw Error("is damaged: an entry of unknown kind");
    }
    // At this point at + 102 <= size, so size - Offset does not wrap.
    if (entry.Size > kLargestEntryData || entry.Size > size - entry.Offset) {
      throw Error("is damaged: an entry runs past its end");
    }
    // emplace keeps the first entry under a key; a later duplicate is ignored, although the walk
    // still steps over its data.
    entries_.emplace(key, entry);
    at = entry.Offset + entry.Size;
    // Skips the entry's data to reach the next header.
    in_.seekg(static_cast<std::streamoff>(at));
  }
}

std::optional<std::vector<uint8_t>> ItemDataCache::Find(const ItemDataKey& key) {
  const auto found = entries_.find(key);
  if (found == entries_.end()) return std::nullopt;
  const Entry& entry = found->second;
  std::vector<uint8_t> data;
  try {
    // Data too large for memory is treated as not found.
    data = OutOfMemoryAsError([&] { return std::vector<uint8_t>(entry.Size); });
  } catch (const Error&) {
    return std::nullopt;
  }
  // Clears the end-of-file or fail state left by earlier reads so that the seek takes effect.
  in_.clear();
  in_.seekg(static_cast<std::streamoff>(entry.Offset));
  if (!ReadBytes(in_, data)) return std::nullopt;
  const std::vector<uint8_t> hash = Sha256(data);
  // Data that does not hash to its recorded value is passed over.
  if (!std::equal(hash.begin(), hash.end(), entry.Hash.begin(), entry.Hash.end())) return std::nullopt;
  return data;
}

template <typename Work>
void ItemDataCacheWriter::Try(Work&& work) {
  // After the first failure every later call does nothing.
  if (!failure_.empty()) return;
  try {
    OutOfMemoryAsError(work);
  } catch (const Error& failure) {
    failure_ = failure.Message();
    out_.reset();  // removes what was written
  }
}

ItemDataCacheWriter::ItemDataCacheWriter(const std::string& path, std::string_view producer) {
  Try([&] {
    // Checked before the file is created, which also keeps the 16-bit length cast below in range.
    if (producer.size() > kLargestProducerText) throw Error("the version text is too long for it");
    out_.emplace(path);
    ByteWriter head;
    head.WriteText(kMagic);
    head.WriteU32(kItemDataCacheFormat);
    head.WriteU16(static_cast<uint16_t>(producer.size()));
    head.WriteText(producer);
    out_->Write(head.Bytes());
  });
}

void ItemDataCacheWriter::Add(const ItemDataKey& key, std::span<const uint8_t> data) {
  Try([&] {
    // Data too large for the format and keys already written are skipped without error.
    if (data.size() > kLargestEntryData || !written_.insert(key).second) return;
    ByteWriter header;
    header.WriteU8(static_cast<uint8_t>(key.Kind));
    header.WriteU8(key.Method);
    header.WriteBytes(key.First);
    header.WriteBytes(key.Second);
    // The data's own hash is stored so that Find can check what it reads.
    header.WriteBytes(Sha256(data));
    header.WriteU32(static_cast<uint32_t>(data.size()));
    out_->Write(header.Bytes());
    out_->Write(data);
  });
}

std::string ItemDataCacheWriter::Commit() {
  // After an earlier failure Try returns at once, so the reset output is never used here.
  Try([&] { out_->Commit(); });
  // An empty result means the cache was written.
  if (failure_.empty()) return {};
  return failure_ + ": sfxpack build will make every form anew";
}

}  // namespace sfx
