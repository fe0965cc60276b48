#pragma once
// The resources of a PE file as a flat list, read from its resource directory, and the
// layout of a new resource section that holds such a list.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/pe/pe_image.h"

namespace sfx {

inline constexpr uint16_t kRtIcon = 3;
inline constexpr uint16_t kRtRcData = 10;
inline constexpr uint16_t kRtGroupIcon = 14;
inline constexpr uint16_t kRtVersion = 16;
inline constexpr uint16_t kRtManifest = 24;

// A resource type or name: a number, or a name (UTF-16, as the directory stores it).
struct ResourceId {
  uint16_t Number = 0;  // meaningful when Name is empty
  std::u16string Name;

  static ResourceId Numbered(uint16_t number) { return {number, {}}; }
  // Resource names are upper case in the directory: the system upper-cases the name it
  // looks up, so a lower-case letter stored there could never be found.
  static ResourceId Named(std::string_view ascii);
  bool IsNamed() const { return !Name.empty(); }
  std::string ToString() const;  // "#10" or the name (non-ASCII as '?')
};

bool operator==(const ResourceId& a, const ResourceId& b);

struct ResourceEntry {
  ResourceId Type;
  ResourceId Name;
  uint16_t Language = 0;
  std::span<const uint8_t> Data;  // not owned: views the file read, or the caller's bytes
  uint32_t CodePage = 0;
};

using ResourceList = std::vector<ResourceEntry>;

// Every resource of Image, in directory order; each Data views Image's file bytes. A file
// without a resource directory has none.
ResourceList ReadResources(const PeImage& image);

// Replaces the resource of equal type, name and language, or adds Entry.
void PutResource(ResourceList& resources, ResourceEntry entry);

// A resource section placed at SectionRva: Head is the directory (tables, name strings,
// data entries), and each piece of data goes at its offset from the section start, each
// aligned to 8. Size is the section's virtual size.
struct ResourceSectionLayout {
  struct Piece {
    uint32_t Offset = 0;
    std::span<const uint8_t> Data;
  };
  std::vector<uint8_t> Head;
  std::vector<Piece> Pieces;
  uint32_t Size = 0;
};

ResourceSectionLayout LayOutResourceSection(const ResourceList& resources, uint32_t section_rva);

}  // namespace sfx
