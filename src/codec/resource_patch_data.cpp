/*
 * Parses a resource patch into entries whose ResourceData points into the input. Each type and
 * name goes through ReadKey, and a zero identifier, an empty text, a text holding a NUL byte or a
 * negative size throws kInvalidResourcePatch.
 */
#include "codec/resource_patch_data.h"

#include <algorithm>

#include "base/byte_reader.h"
#include "base/error.h"

namespace sfx {
namespace {

ResourceKey ReadKey(ByteReader& reader) {
  ResourceKey key;
  if (reader.ReadU8() == 0) {
    key.Id = reader.ReadU16();
    if (key.Id == 0) throw Error(kInvalidResourcePatch);
  } else {
    key.Text = reader.ReadText(reader.ReadU16());
    if (key.Text.empty() || key.Text.find('\0') != std::string::npos) throw Error(kInvalidResourcePatch);
  }
  return key;
}

}  // namespace

std::vector<ResourcePatchEntry> ParseResourcePatch(std::span<const uint8_t> data) {
  ByteReader reader(data);
  int32_t entry_count = reader.ReadI32();
  std::vector<ResourcePatchEntry> entries;
  if (entry_count <= 0) return entries;
  // Each entry needs at least kSmallestResourceEntry bytes, so a count of 1000000 with 140 bytes
  // left reserves room for only 10 entries.
  entries.reserve(std::min(static_cast<std::size_t>(entry_count), reader.Remaining() / kSmallestResourceEntry));
  for (int32_t i = 0; i < entry_count; ++i) {
    ResourcePatchEntry entry;
    entry.Type = ReadKey(reader);
    entry.Name = ReadKey(reader);
    entry.LanguageId = reader.ReadU16();
    int32_t size = reader.ReadI32();
    if (size < 0) throw Error(kInvalidResourcePatch);
    entry.ResourceData = reader.Take(static_cast<std::size_t>(size));
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace sfx
