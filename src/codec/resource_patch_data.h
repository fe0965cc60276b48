#pragma once
// Resource patch data: resources to put into, replace in or delete from a PE file. The whole
// patch is read and checked here before any resource update is begun.
//
// Layout, little-endian, no padding:
//   EntryCount  32-bit signed; 0 or less: no entries
//   each entry:
//     TypeKind      8-bit: 0 the type is TypeId (16-bit), else TypeName
//     TypeName      16-bit length n, then n ANSI bytes, no terminator
//     NameKind      8-bit: 0 the name is NameId (16-bit), else ResourceName
//     ResourceName  16-bit length n, then n ANSI bytes, no terminator
//     LanguageId    16-bit
//     ResourceSize  32-bit signed; 0 deletes the resource
//     ResourceData  ResourceSize bytes
//   Bytes after the last entry are ignored.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sfx {

inline constexpr std::size_t kSmallestResourceEntry = 1 + 2 + 1 + 2 + 2 + 4;
inline constexpr const char* kInvalidResourcePatch = "Invalid resource patch data";

// A resource type or name: an integer identifier, or a text when Text is not empty.
struct ResourceKey {
  uint16_t Id = 0;
  std::string Text;
  bool IsText() const { return !Text.empty(); }
};

struct ResourcePatchEntry {
  ResourceKey Type;
  ResourceKey Name;
  uint16_t LanguageId = 0;
  // Points into the patch data; empty means the resource is deleted.
  std::span<const uint8_t> ResourceData;
};

// Reads and checks the whole patch. Fails with "Stream read error" when the data ends before
// EntryCount or inside an entry, and with "Invalid resource patch data" for what names no
// resource or no size: an identifier 0, an empty text or one holding a NUL byte (the system
// would cut the text there and change another resource), or a negative ResourceSize.
std::vector<ResourcePatchEntry> ParseResourcePatch(std::span<const uint8_t> data);

}  // namespace sfx
