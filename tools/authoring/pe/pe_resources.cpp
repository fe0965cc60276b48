/*
 * Reads a PE resource directory into a flat list of entries, and lays out a new directory and its
 * data from such a list. DirectoryReader walks the three-level tree (type, name, language)
 * recursively from the root table. It carries a partly filled entry down each branch and appends
 * it at every data entry, and it rejects loops, out-of-range offsets and trees of any other depth.
 * LayOutResourceSection groups the list with BuildTree into sorted type/name/language nodes. It
 * gives every table, name string, data entry and piece of data its offset in a first pass, then
 * writes the head in exactly that order. The data itself is returned as pieces placed at their
 * offsets, not copied into the head.
 */
#include "authoring/pe/pe_resources.h"

#include <algorithm>
#include <set>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "base/error.h"

namespace sfx {
namespace {

// Resource directory (little-endian; offsets count from the directory's start, apart from
// the data entries' RVAs):
//   table        16 bytes: characteristics u32, time u32, version u16 x2, named entry
//                count u16, numbered entry count u16; then the entries, named ones first,
//                each group sorted (names by their upper-case units, numbers ascending),
//                because the loader looks them up by binary search
//   entry        8 bytes: id u32 (high bit set: offset of a name string; else a number),
//                target u32 (high bit set: offset of a sub-table; else of a data entry)
//   name string  length u16 in UTF-16 units, then the units, no terminator
//   data entry   16 bytes: RVA of the data u32, size u32, code page u32, reserved u32
// Three levels of tables, type, name and language; the data entries hang from the third.
constexpr uint32_t kTableSize = 16;
constexpr uint32_t kEntrySize = 8;
constexpr uint32_t kDataEntrySize = 16;
constexpr uint32_t kHighBit = 0x80000000u;
// Each piece of data starts at a multiple of 8 from the section start.
constexpr uint32_t kDataAlignment = 8;
constexpr int kLevels = 3;

[[noreturn]] void Fail(const std::string& what) { throw Error("Invalid PE file: " + what); }

// Rounds up to a multiple of alignment; for example AlignUp(13, 8) = 20 / 8 * 8 = 16, and an
// aligned value stays as it is.
uint64_t AlignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// Only a to z shift, by 32; every other unit, non-ASCII ones included, is compared as it is.
char16_t UpperAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

std::u16string UpperAscii(std::u16string_view name) {
  std::u16string upper(name);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char16_t c) { return UpperAscii(c); });
  return upper;
}

// The directory's order: named ids first, by their upper-case units; then numbers.
bool IdLess(const ResourceId& a, const ResourceId& b) {
  // Named ids come before numbered ones, so a named a against a numbered b is less.
  if (a.IsNamed() != b.IsNamed()) return a.IsNamed();
  if (a.IsNamed()) return UpperAscii(a.Name) < UpperAscii(b.Name);
  return a.Number < b.Number;
}

class DirectoryReader {
 public:
  explicit DirectoryReader(std::span<const uint8_t> directory, const PeImage& image)
      : directory_(directory), image_(image) {}

  // Offset counts from the directory start, and level 0, 1 and 2 mean type, name and language
  // tables. Path is taken by value, so each branch gets its own copy holding the ids of the levels
  // above it, and entries are appended in directory order.
  void ReadTable(uint32_t offset, int level, ResourceEntry path, ResourceList& out) {
    // insert reports false for an offset already read, so a shared or cyclic sub-table fails
    // instead of recursing again.
    if (!tables_seen_.insert(offset).second) Fail("a resource table is reached twice");
    ByteReader table = At(offset, kTableSize, "a resource table");
    // Skips characteristics, time and both version fields.
    table.Skip(12);
    // Named plus numbered counts, summed in 32 bits: at most 131070, so the 64-bit size below
    // cannot overflow.
    const uint32_t count = uint32_t{table.ReadU16()} + table.ReadU16();
    ByteReader entries = At(offset + kTableSize, uint64_t{count} * kEntrySize, "a resource table's entries");
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t id = entries.ReadU32();
      const uint32_t target = entries.ReadU32();
      const bool is_table = (target & kHighBit) != 0;
      // Levels 0 and 1 must point to sub-tables and level 2 must point to data entries; a table
      // under a language, for example, fails here.
      if (is_table != (level < kLevels - 1)) Fail("the resource tree is not three levels deep");
      if (level == 0) path.Type = ReadId(id);
      if (level == 1) path.Name = ReadId(id);
      if (level == 2) {
        if (id & kHighBit) Fail("a resource language is a name");
        path.Language = static_cast<uint16_t>(id);
        ReadData(target, path);
        out.push_back(path);
      } else {
        // The offset is the target with its flag bit cleared.
        ReadTable(target & ~kHighBit, level + 1, path, out);
      }
    }
  }

 private:
  ByteReader At(uint64_t offset, uint64_t size, const std::string& what) const {
    // Testing the offset first keeps size > size() - offset from wrapping around.
    if (offset > directory_.size() || size > directory_.size() - offset) {
      Fail(what + " lies outside the resource section");
    }
    return ByteReader(directory_.subspan(offset, size));
  }

  ResourceId ReadId(uint32_t id) const {
    if ((id & kHighBit) == 0) {
      if (id > 0xFFFF) Fail("a resource number is above 65535");
      return ResourceId::Numbered(static_cast<uint16_t>(id));
    }
    const uint32_t offset = id & ~kHighBit;
    const uint16_t length = At(offset, 2, "a resource name").ReadU16();
    if (length == 0) Fail("a resource name is empty");
    // Length counts UTF-16 units, so the string takes 2 bytes per unit after its 2-byte length.
    ByteReader units = At(uint64_t{offset} + 2, uint64_t{length} * 2, "a resource name");
    ResourceId named;
    for (uint16_t i = 0; i < length; ++i) named.Name.push_back(static_cast<char16_t>(units.ReadU16()));
    return named;
  }

  // The data's RVA is image-relative, so it is resolved through the image and must lie in one
  // section's raw data; the reserved field is not read.
  void ReadData(uint32_t offset, ResourceEntry& entry) const {
    ByteReader data_entry = At(offset, kDataEntrySize, "a resource data entry");
    const uint32_t rva = data_entry.ReadU32();
    const uint32_t size = data_entry.ReadU32();
    entry.CodePage = data_entry.ReadU32();
    entry.Data = image_.BytesAt(rva, size, "the data of resource " + entry.Type.ToString() + "/" + entry.Name.ToString());
  }

  std::span<const uint8_t> directory_;
  const PeImage& image_;
  std::set<uint32_t> tables_seen_;  // a table reached twice would make a loop or a blow-up
};

// Entry points into the caller's ResourceList, so the list must outlive the tree; both offsets are
// filled in by LayOutResourceSection.
struct LanguageNode {
  ResourceId Id;  // always numbered: the language
  const ResourceEntry* Entry = nullptr;
  uint32_t DataEntryOffset = 0;
  // Counted from the section start, not the directory.
  uint32_t DataOffset = 0;
};

struct NameNode {
  ResourceId Id;
  uint32_t TableOffset = 0;
  // Set for every node but only used when Id is named.
  uint32_t StringOffset = 0;
  std::vector<LanguageNode> Languages;
};

struct TypeNode {
  ResourceId Id;
  uint32_t TableOffset = 0;
  uint32_t StringOffset = 0;
  std::vector<NameNode> Names;
};

// Sorting pointers with stable_sort keeps equal ids in list order and puts them next to each
// other, so one pass groups them. Ids are compared case-blind through operator==, so names that
// differ only in ASCII case share one node, which keeps the first one's spelling.
std::vector<TypeNode> BuildTree(const ResourceList& resources) {
  std::vector<const ResourceEntry*> sorted;
  for (const auto& entry : resources) sorted.push_back(&entry);
  std::stable_sort(sorted.begin(), sorted.end(), [](const ResourceEntry* a, const ResourceEntry* b) {
    if (!(a->Type == b->Type)) return IdLess(a->Type, b->Type);
    if (!(a->Name == b->Name)) return IdLess(a->Name, b->Name);
    return a->Language < b->Language;
  });
  std::vector<TypeNode> types;
  for (const ResourceEntry* entry : sorted) {
    if (types.empty() || !(types.back().Id == entry->Type)) types.push_back({.Id = entry->Type});
    auto& names = types.back().Names;
    if (names.empty() || !(names.back().Id == entry->Name)) names.push_back({.Id = entry->Name});
    auto& languages = names.back().Languages;
    // After the sort, duplicates are adjacent, so comparing with the last language catches every
    // one; two entries of type #10, name LR4 and language 0 fail here.
    if (!languages.empty() && languages.back().Entry->Language == entry->Language) {
      Fail("resource " + entry->Type.ToString() + "/" + entry->Name.ToString() + " is given twice");
    }
    languages.push_back({.Id = ResourceId::Numbered(entry->Language), .Entry = entry});
  }
  return types;
}

void WriteTableHeader(ByteWriter& out, const auto& children) {
  // Both counts are 16-bit fields.
  if (children.size() > 0xFFFF) throw Error("Too many resources in one resource table");
  const auto named = std::count_if(children.begin(), children.end(), [](const auto& child) { return child.Id.IsNamed(); });
  out.WriteU32(0);  // characteristics
  out.WriteU32(0);  // time stamp: none, so that equal inputs give equal files
  out.WriteU32(0);  // version
  out.WriteU16(static_cast<uint16_t>(named));
  // The numbered count is what remains; BuildTree's order already puts the named children first.
  out.WriteU16(static_cast<uint16_t>(children.size() - static_cast<std::size_t>(named)));
}

uint32_t IdField(const ResourceId& id, uint32_t string_offset) {
  return id.IsNamed() ? (kHighBit | string_offset) : id.Number;
}

// Numbered ids write nothing, matching the layout, which reserves no string bytes for them.
void WriteName(ByteWriter& out, const ResourceId& id) {
  if (!id.IsNamed()) return;
  out.WriteU16(static_cast<uint16_t>(id.Name.size()));
  for (char16_t unit : id.Name) out.WriteU16(unit);
}

}  // namespace

// Each byte is widened to one UTF-16 unit, and a to z are upper-cased, so "lr4" gives u"LR4".
ResourceId ResourceId::Named(std::string_view ascii) {
  ResourceId id;
  for (char c : ascii) id.Name.push_back(UpperAscii(static_cast<char16_t>(static_cast<unsigned char>(c))));
  return id;
}

// A number prints as "#" plus its value, for example "#10"; units of 128 or above print as '?'.
std::string ResourceId::ToString() const {
  std::string text;
  if (!IsNamed()) return text.append("#").append(std::to_string(Number));
  for (char16_t unit : Name) text.push_back(unit < 128 ? static_cast<char>(unit) : '?');
  return text;
}

// Names are compared after ASCII upper-casing, so "Lr4" equals "LR4".
bool operator==(const ResourceId& a, const ResourceId& b) {
  if (a.IsNamed() != b.IsNamed()) return false;
  return a.IsNamed() ? UpperAscii(a.Name) == UpperAscii(b.Name) : a.Number == b.Number;
}

ResourceList ReadResources(const PeImage& image) {
  ResourceList resources;
  const PeDataDirectory directory = image.Directory(kPeResourceDirectory);
  // A zero RVA and size mean the file has no resource directory, and so no resources.
  if (directory.Rva == 0 && directory.Size == 0) return resources;
  // The reader gets the bytes from the directory's RVA to the end of its section's raw data, and
  // every table offset is checked against that span.
  DirectoryReader reader(image.SectionBytesFrom(directory.Rva, "the resource directory"), image);
  reader.ReadTable(0, 0, {}, resources);
  return resources;
}

// A linear search with case-blind name matching: a replacement keeps its place in the list, and a
// new entry goes at the end.
void PutResource(ResourceList& resources, ResourceEntry entry) {
  for (auto& existing : resources) {
    if (existing.Type == entry.Type && existing.Name == entry.Name && existing.Language == entry.Language) {
      existing = std::move(entry);
      return;
    }
  }
  resources.push_back(std::move(entry));
}

ResourceSectionLayout LayOutResourceSection(const ResourceList& resources, uint32_t section_rva) {
  std::vector<TypeNode> types = BuildTree(resources);

  // Offsets first, in the order the pieces are written: tables (root, types, names), name
  // strings, data entries, then the data.
  uint64_t offset = kTableSize + kEntrySize * types.size();
  // Type tables follow the root in sorted type order, then the name tables follow type by type.
  for (auto& type : types) {
    type.TableOffset = static_cast<uint32_t>(offset);
    offset += kTableSize + kEntrySize * type.Names.size();
  }
  for (auto& type : types) {
    for (auto& name : type.Names) {
      name.TableOffset = static_cast<uint32_t>(offset);
      offset += kTableSize + kEntrySize * name.Languages.size();
    }
  }
  // Strings take 2 + 2 * units bytes each, "LR4" taking 8; numbered ids leave the offset
  // unchanged.
  for (auto& type : types) {
    type.StringOffset = static_cast<uint32_t>(offset);
    if (type.Id.IsNamed()) offset += 2 + 2 * type.Id.Name.size();
    for (auto& name : type.Names) {
      name.StringOffset = static_cast<uint32_t>(offset);
      if (name.Id.IsNamed()) offset += 2 + 2 * name.Id.Name.size();
    }
  }
  // Every earlier piece is a multiple of 2 bytes, and data entries start at a multiple of 4.
  const uint64_t data_entries_offset = AlignUp(offset, 4);
  offset = data_entries_offset;
  for (auto& type : types) {
    for (auto& name : type.Names) {
      for (auto& language : name.Languages) {
        language.DataEntryOffset = static_cast<uint32_t>(offset);
        offset += kDataEntrySize;
      }
    }
  }
  // The head ends at a multiple of 8, so the first piece of data can start right after it.
  const uint64_t head_size = AlignUp(offset, kDataAlignment);
  offset = head_size;
  ResourceSectionLayout layout;
  for (auto& type : types) {
    for (auto& name : type.Names) {
      for (auto& language : name.Languages) {
        // For example, a head of 96 bytes and a first piece of 5 bytes put the second piece at
        // 104.
        offset = AlignUp(offset, kDataAlignment);
        // Checks that the piece's end RVA fits in 32 bits, since every data entry stores
        // section_rva + DataOffset as a u32.
        if (uint64_t{section_rva} + offset + language.Entry->Data.size() > 0xFFFFFFFFu) {
          throw Error("The resources do not fit in a 32-bit image");
        }
        language.DataOffset = static_cast<uint32_t>(offset);
        // The piece keeps the entry's span, not a copy of its bytes.
        layout.Pieces.push_back({language.DataOffset, language.Entry->Data});
        offset += language.Entry->Data.size();
      }
    }
  }
  // The end of the last piece, with no trailing padding; an empty list gives a 16-byte root table
  // with no entries.
  layout.Size = static_cast<uint32_t>(offset);

  ByteWriter out;
  // Writes in the same order as the offset passes above, so a change to one must be mirrored in
  // the other.
  WriteTableHeader(out, types);
  for (const auto& type : types) {
    out.WriteU32(IdField(type.Id, type.StringOffset));
    out.WriteU32(kHighBit | type.TableOffset);
  }
  for (const auto& type : types) {
    WriteTableHeader(out, type.Names);
    for (const auto& name : type.Names) {
      out.WriteU32(IdField(name.Id, name.StringOffset));
      out.WriteU32(kHighBit | name.TableOffset);
    }
  }
  for (const auto& type : types) {
    for (const auto& name : type.Names) {
      WriteTableHeader(out, name.Languages);
      for (const auto& language : name.Languages) {
        out.WriteU32(language.Entry->Language);
        // Language entries point to data entries, so the high bit stays clear.
        out.WriteU32(language.DataEntryOffset);
      }
    }
  }
  for (const auto& type : types) {
    WriteName(out, type.Id);
    for (const auto& name : type.Names) WriteName(out, name.Id);
  }
  while (out.Size() < data_entries_offset) out.WriteU8(0);
  for (const auto& type : types) {
    for (const auto& name : type.Names) {
      for (const auto& language : name.Languages) {
        out.WriteU32(section_rva + language.DataOffset);
        out.WriteU32(static_cast<uint32_t>(language.Entry->Data.size()));
        out.WriteU32(language.Entry->CodePage);
        out.WriteU32(0);
      }
    }
  }
  while (out.Size() < head_size) out.WriteU8(0);
  layout.Head = out.TakeBytes();
  return layout;
}

}  // namespace sfx
