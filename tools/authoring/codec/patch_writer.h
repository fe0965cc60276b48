#pragma once
// Writes byte patch and resource patch data, well-formed or deliberately malformed: counts,
// lengths and sizes can be set apart from what is actually written.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace sfx {

struct ByteRecordSource {
  int32_t Offset = 0;
  // Mode 0 writes the first byte as the record's Value; mode 1 writes all of them.
  std::vector<uint8_t> Bytes;
  // Mode 1: the Length field written instead of the number of Bytes when set.
  std::optional<int32_t> Length;
};

struct BytePatchSource {
  uint32_t Reserved = 0;
  int32_t NewLength = 0;
  uint32_t PatchMode = 0;
  std::vector<ByteRecordSource> Records;
  std::optional<int32_t> RecordCount;  // written instead of the real count when set
};

std::vector<uint8_t> WriteBytePatch(const BytePatchSource& patch);

// A resource type or name: a number, or a text written with its 16-bit length.
using ResourceKeySource = std::variant<uint16_t, std::string>;

struct ResourceEntrySource {
  ResourceKeySource Type;
  ResourceKeySource Name;
  uint16_t LanguageId = 0x0409;
  std::vector<uint8_t> Data;  // empty: the resource is deleted
  std::optional<int32_t> ResourceSize;  // written instead of the number of Data bytes when set
};

std::vector<uint8_t> WriteResourcePatch(const std::vector<ResourceEntrySource>& entries,
                                        std::optional<int32_t> entry_count = std::nullopt);

}  // namespace sfx
