// Resources written into a PE file without the system's resource update API: the directory
// of a linker-made file is read, the rebuilt one reads back the same, and files that do not
// hold together are refused with a message that says where.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "authoring/pe/pe_embed.h"
#include "base/error.h"
#include "common/overlay_bytes.h"
#include "data/tiny_pe.inc"

namespace sfx {
namespace {

std::vector<uint8_t> TinyPe() { return {std::begin(kTinyPe), std::end(kTinyPe)}; }

std::string Text(std::span<const uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// "TYPE/NAME/LANGUAGE" of every resource, in the order read.
std::vector<std::string> Keys(const ResourceList& resources) {
  std::vector<std::string> keys;
  for (const auto& r : resources) keys.push_back(r.Type.ToString() + "/" + r.Name.ToString() + "/" + std::to_string(r.Language));
  return keys;
}

const ResourceEntry* Find(const ResourceList& resources, const ResourceId& type, const ResourceId& name) {
  for (const auto& r : resources) {
    if (r.Type == type && r.Name == name) return &r;
  }
  return nullptr;
}

TEST(PeResources, ReadsTheDirectoryALinkerWrote) {
  const auto file = TinyPe();
  const ResourceList resources = ReadResources(PeImage(file));
  // Named types first, then numbered ones ascending: the order the directory keeps.
  EXPECT_EQ(Keys(resources), (std::vector<std::string>{"TEXTFILE/NOTE/1033", "#3/#1/1033", "#14/MAINICON/1033", "#24/#1/1033"}));
  EXPECT_EQ(Text(resources[0].Data), "hello");
  EXPECT_EQ(resources[3].Data.size(), 75u);
  EXPECT_EQ(Text(resources[3].Data).substr(0, 9), "<assembly");
  EXPECT_EQ(resources[2].Data.size(), 20u);  // a group of one icon: 6-byte header, 14-byte entry
}

// Every resource of Before is in After with the same bytes, and After has the package too.
void ExpectResourcesKeptAndPackageAdded(const PeImage& before, const PeImage& after, std::span<const uint8_t> package) {
  const ResourceList resources = ReadResources(after);
  EXPECT_EQ(Keys(resources), (std::vector<std::string>{"TEXTFILE/NOTE/1033", "#3/#1/1033", "#10/LR4/0", "#14/MAINICON/1033", "#24/#1/1033"}));
  for (const auto& r : ReadResources(before)) {
    const ResourceEntry* kept = Find(resources, r.Type, r.Name);
    ASSERT_NE(kept, nullptr) << r.Name.ToString();
    EXPECT_EQ(Text(kept->Data), Text(r.Data));
    EXPECT_EQ(kept->CodePage, r.CodePage);
  }
  EXPECT_EQ(Text(resources[2].Data), Text(package));
  // Its value is checked against the system's own computation under Wine.
  EXPECT_NE(GetU32(after.File(), after.CheckSumOffset()), 0u);
}

// A package of a few hundred bytes leaves the relocations at their address (the resource
// section still ends in the same page); one larger than a section alignment moves them, and
// their directory must move along, or a system that loads the image elsewhere (ASLR) reads
// the package as relocations.
TEST(PeResources, InstallerRebuildsTheResourceSectionAndMovesTheRelocationsBehindIt) {
  const auto stub = TinyPe();
  const PeImage before(stub);
  for (std::size_t extra : {std::size_t{300}, std::size_t{300'000}}) {
    SCOPED_TRACE(std::to_string(extra) + " package bytes");
    const auto package = Bytes("cFg package bytes, a few hundred of them " + std::string(extra, 'p'));
    const auto out = Installer(stub, package);
    const PeImage after(out);

    ASSERT_EQ(after.Sections().size(), before.Sections().size());
    const PeSection& old_resources = before.Sections()[4];
    const PeSection& resources = after.Sections()[4];
    const PeSection& old_relocations = before.Sections()[5];
    const PeSection& relocations = after.Sections()[5];
    EXPECT_EQ(resources.Name, ".rsrc");
    EXPECT_EQ(resources.VirtualAddress, old_resources.VirtualAddress);
    // At the old place: a package this small needs no page boundary (see the test below).
    EXPECT_EQ(resources.RawOffset, old_resources.RawOffset);
    EXPECT_GT(resources.VirtualSize, old_resources.VirtualSize + 300);
    EXPECT_EQ(after.Directory(kPeResourceDirectory).Rva, resources.VirtualAddress);
    EXPECT_EQ(after.Directory(kPeResourceDirectory).Size, resources.VirtualSize);
    // The relocations follow, aligned, with the same bytes, and their directory moved along.
    EXPECT_EQ(relocations.Name, ".reloc");
    EXPECT_EQ(relocations.VirtualAddress % before.SectionAlignment(), 0u);
    EXPECT_GE(relocations.VirtualAddress, resources.VirtualAddress + resources.VirtualSize);
    EXPECT_EQ(relocations.RawOffset, resources.RawOffset + resources.RawSize);
    EXPECT_EQ(relocations.RawOffset + relocations.RawSize, out.size());
    EXPECT_TRUE(std::equal(stub.begin() + old_relocations.RawOffset, stub.begin() + old_relocations.RawOffset + old_relocations.RawSize,
                           out.begin() + relocations.RawOffset));
    ASSERT_NE(before.Directory(kPeRelocationDirectory).Size, 0u);
    if (extra > before.SectionAlignment()) {
      EXPECT_GE(relocations.VirtualAddress, old_relocations.VirtualAddress + extra / before.SectionAlignment() * before.SectionAlignment());
    }
    EXPECT_EQ(after.Directory(kPeRelocationDirectory).Rva - relocations.VirtualAddress,
              before.Directory(kPeRelocationDirectory).Rva - old_relocations.VirtualAddress);
    EXPECT_EQ(after.Directory(kPeRelocationDirectory).Size, before.Directory(kPeRelocationDirectory).Size);
    EXPECT_EQ(GetU32(out, after.SizeOfImageOffset()),
              relocations.VirtualAddress + (relocations.VirtualSize + before.SectionAlignment() - 1) / before.SectionAlignment() * before.SectionAlignment());
    EXPECT_EQ(after.SizeOfInitializedData(), before.SizeOfInitializedData() - old_resources.RawSize + resources.RawSize);
    // Every byte before the resource section stays, but for the header fields that change.
    const std::size_t headers_end = before.SectionTableEnd();
    EXPECT_TRUE(std::equal(stub.begin() + headers_end, stub.begin() + old_resources.RawOffset, out.begin() + headers_end));
    ExpectResourcesKeptAndPackageAdded(before, after, package);
  }
}

TEST(PeResources, InstallerAddsANewLastSectionWhenAnotherSectionFollowsTheResources) {
  auto stub = TinyPe();
  // A section after the resources that is not the relocations, which nothing could move.
  stub[PeImage(stub).SectionTableOffset() + 5 * kPeSectionHeaderSize + 1] = 'X';
  const PeImage before(stub);
  const auto package = Bytes("cFg package bytes, 29 of them");
  const auto out = Installer(stub, package);
  const PeImage after(out);

  ASSERT_EQ(after.Sections().size(), before.Sections().size() + 1);
  const PeSection& added = after.Sections().back();
  EXPECT_EQ(added.Name, ".rsrc");
  EXPECT_EQ(after.Sections()[4].Name, ".oldrsrc");
  EXPECT_EQ(added.VirtualAddress % before.SectionAlignment(), 0u);
  EXPECT_EQ(added.RawOffset % before.FileAlignment(), 0u);
  EXPECT_EQ(added.RawOffset + added.RawSize, out.size());
  EXPECT_EQ(after.Directory(kPeResourceDirectory).Rva, added.VirtualAddress);
  EXPECT_EQ(after.Directory(kPeResourceDirectory).Size, added.VirtualSize);
  EXPECT_EQ(GetU32(out, after.SizeOfImageOffset()), added.VirtualAddress + 0x1000);
  EXPECT_EQ(after.SizeOfInitializedData(), before.SizeOfInitializedData() + added.RawSize);
  // Every section's bytes stay where they were.
  const auto& last = before.Sections().back();
  EXPECT_TRUE(std::equal(stub.begin() + last.RawOffset, stub.end(), out.begin() + last.RawOffset));
  EXPECT_TRUE(std::equal(stub.begin() + before.Sections()[0].RawOffset, stub.begin() + last.RawOffset,
                         out.begin() + before.Sections()[0].RawOffset));
  ExpectResourcesKeptAndPackageAdded(before, after, package);
}

// Data after the stub's image (an appended archive) stays where it was, byte for byte, once;
// the resources go into a new section after it.
TEST(PeResources, InstallerKeepsAnOverlayOfTheStubByteForByte) {
  const auto tiny = TinyPe();
  const std::vector<uint8_t> overlay = PatternBytes(5001, 17);
  auto stub = tiny;
  stub.insert(stub.end(), overlay.begin(), overlay.end());
  const PeImage before(stub);
  const auto package = Bytes("cFg package bytes");
  const auto out = Installer(stub, package);
  const PeImage after(out);

  ASSERT_GE(out.size(), stub.size());
  EXPECT_TRUE(std::equal(overlay.begin(), overlay.end(), out.begin() + static_cast<std::ptrdiff_t>(tiny.size())));
  EXPECT_EQ(Occurrences(out, overlay), 1u);
  ASSERT_EQ(after.Sections().size(), before.Sections().size() + 1);
  EXPECT_GE(after.Sections().back().RawOffset, stub.size());
  // Every section's bytes stay where they were.
  EXPECT_TRUE(std::equal(stub.begin() + before.Sections()[0].RawOffset, stub.begin() + static_cast<std::ptrdiff_t>(tiny.size()),
                         out.begin() + before.Sections()[0].RawOffset));
  ExpectResourcesKeptAndPackageAdded(before, after, package);
}

// A loader that maps sections straight from the file can do so only at a page-aligned file
// offset: Wine reads a section that starts anywhere else into memory in full while it loads
// the image, so a large package would be read through before the installer's first page
// shows. A small one is read in no time, and the page of zeros would only make the installer
// larger. The fixture's linker aligned its sections to 0x200 in the file (its resources lie at
// 0xC00), so each way of placing a large package must move it on to a page boundary, with
// zeros in the gap, and a small one stays at the next multiple of the file alignment.
TEST(PeResources, InstallerPutsALargeResourceSectionOnAPageBoundaryInTheFile) {
  const auto tiny = TinyPe();
  const PeImage tiny_pe(tiny);
  ASSERT_NE(tiny_pe.Sections()[4].RawOffset % 0x1000, 0u);
  struct Case {
    const char* Name;
    std::vector<uint8_t> Stub;
    uint64_t KeptEnd;  // where the stub's bytes that stay in place end
  };
  auto with_overlay = tiny;
  with_overlay.resize(tiny.size() + 0x300, 0x77);  // ends 0x200-aligned, between pages
  const Case cases[] = {
      {"rebuilt in place", tiny, tiny_pe.Sections()[4].RawOffset},
      {"new last section after an overlay", with_overlay, with_overlay.size()},
  };
  for (const bool large : {false, true}) {
    const auto package = Bytes("cFg package " + std::string(large ? std::size_t{2} << 20 : 5000, 'p'));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (large ? ", a large package" : ", a small package"));
      const auto out = Installer(c.Stub, package);
      const PeImage after(out);
      const PeSection* resources = nullptr;
      for (const auto& section : after.Sections()) {
        if (section.VirtualAddress == after.Directory(kPeResourceDirectory).Rva) resources = &section;
      }
      ASSERT_NE(resources, nullptr);
      EXPECT_EQ(resources->RawOffset % after.FileAlignment(), 0u);
      ASSERT_GE(resources->RawOffset, c.KeptEnd);
      if (large) {
        EXPECT_EQ(resources->RawOffset % 0x1000, 0u);
        EXPECT_LT(resources->RawOffset - c.KeptEnd, 0x1000u);
      } else {
        EXPECT_LT(resources->RawOffset - c.KeptEnd, after.FileAlignment());
      }
      EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(c.KeptEnd),
                              out.begin() + static_cast<std::ptrdiff_t>(resources->RawOffset), [](uint8_t b) { return b == 0; }));
      // The stub's bytes after the headers (a new section header included) stay where they were.
      const auto from = static_cast<std::ptrdiff_t>(tiny_pe.SectionTableEnd() + kPeSectionHeaderSize);
      EXPECT_TRUE(std::equal(c.Stub.begin() + from, c.Stub.begin() + static_cast<std::ptrdiff_t>(c.KeptEnd), out.begin() + from));
      ExpectResourcesKeptAndPackageAdded(tiny_pe, after, package);
    }
  }
}

TEST(PeResources, EmbeddingAgainReplacesThePackage) {
  const auto once = Installer(TinyPe(), Bytes("first"));
  const auto twice = Installer(once, Bytes("second, longer"));
  const ResourceList resources = ReadResources(PeImage(twice));
  ASSERT_EQ(resources.size(), 5u);
  EXPECT_EQ(Text(Find(resources, ResourceId::Numbered(kRtRcData), ResourceId::Named("lr4"))->Data), "second, longer");
  // The section is rebuilt each time, so nothing piles up: the same package again gives the
  // same file.
  EXPECT_EQ(PeImage(twice).Sections().size(), PeImage(TinyPe()).Sections().size());
  EXPECT_EQ(Installer(once, Bytes("first")), once);
}

TEST(PeResources, ArbitraryTreeReadsBackInDirectoryOrder) {
  const auto a = Bytes("a");
  const auto b = Bytes("bbbbbbbbbbbb");
  const auto empty = Bytes("");
  ResourceList resources = {
      {.Type = ResourceId::Numbered(7), .Name = ResourceId::Numbered(300), .Language = 1049, .Data = b},
      {.Type = ResourceId::Named("zeta"), .Name = ResourceId::Named("X"), .Language = 0, .Data = a},
      {.Type = ResourceId::Numbered(7), .Name = ResourceId::Numbered(300), .Language = 1033, .Data = a, .CodePage = 1252},
      {.Type = ResourceId::Named("ALPHA"), .Name = ResourceId::Numbered(2), .Language = 0, .Data = empty},
      {.Type = ResourceId::Numbered(7), .Name = ResourceId::Named("B"), .Language = 0, .Data = b},
      {.Type = ResourceId::Numbered(2), .Name = ResourceId::Numbered(1), .Language = 0, .Data = b},
  };
  const auto file = PeWithResources(TinyPe(), resources);
  const ResourceList back = ReadResources(PeImage(file));
  EXPECT_EQ(Keys(back), (std::vector<std::string>{"ALPHA/#2/0", "ZETA/X/0", "#2/#1/0", "#7/B/0", "#7/#300/1033",
                                                  "#7/#300/1049"}));
  EXPECT_EQ(Text(back[4].Data), "a");
  EXPECT_EQ(back[4].CodePage, 1252u);
  EXPECT_EQ(Text(back[5].Data), "bbbbbbbbbbbb");
  EXPECT_TRUE(back[0].Data.empty());
  for (const auto& r : back) EXPECT_EQ(reinterpret_cast<uintptr_t>(r.Data.data()) % 8, reinterpret_cast<uintptr_t>(back[5].Data.data()) % 8);
}

TEST(PeResources, TheSameResourceTwiceIsRefused) {
  const auto a = Bytes("a");
  ResourceList resources = {{.Type = ResourceId::Numbered(10), .Name = ResourceId::Named("LR4"), .Data = a},
                            {.Type = ResourceId::Numbered(10), .Name = ResourceId::Named("lr4"), .Data = a}};
  EXPECT_THROW(PeWithResources(TinyPe(), resources), Error);
}

// Offsets in the fixture, found by reading it, so that each bad case changes one field.
struct TinyLayout {
  std::size_t pe_offset;
  std::size_t section_count;
  std::size_t section_table;
  std::size_t resource_section_raw;
  std::size_t resource_directory_field;
  std::size_t note_data_size;  // the size field of NOTE's data entry
};

TinyLayout Layout(const std::vector<uint8_t>& file) {
  const PeImage pe(file);
  TinyLayout layout{};
  layout.pe_offset = GetU32(file, 0x3C);
  layout.section_count = pe.NumberOfSectionsOffset();
  layout.section_table = pe.SectionTableOffset();
  layout.resource_section_raw = pe.Sections()[4].RawOffset;
  layout.resource_directory_field = pe.DirectoryOffset(kPeResourceDirectory);
  const auto note = ReadResources(pe)[0].Data;
  const uint32_t note_rva = pe.Sections()[4].VirtualAddress +
                            static_cast<uint32_t>(note.data() - file.data() - pe.Sections()[4].RawOffset);
  for (std::size_t at = layout.resource_section_raw; at + 8 <= file.size(); at += 4) {
    if (GetU32(file, at) == note_rva && GetU32(file, at + 4) == 5) layout.note_data_size = at + 4;
  }
  return layout;
}

struct BadCase {
  const char* name;
  std::function<void(std::vector<uint8_t>&, const TinyLayout&)> change;
  const char* message;
};

void Put(std::vector<uint8_t>& file, std::size_t offset, uint32_t value) { PutU32(file, offset, value); }

TEST(PeResources, FilesThatDoNotHoldTogetherAreRefusedWithTheReason) {
  const std::vector<BadCase> cases = {
      {"no MZ", [](auto& f, auto&) { f[0] = 'X'; }, "Invalid PE file: no DOS header"},
      {"PE offset past the end", [](auto& f, auto&) { Put(f, 0x3C, static_cast<uint32_t>(f.size()) - 8); },
       "Invalid PE file: the PE header lies outside the file"},
      {"PE offset near 4 GB", [](auto& f, auto&) { Put(f, 0x3C, 0xFFFFFFF0u); },
       "Invalid PE file: the PE header lies outside the file"},
      {"no PE signature", [](auto& f, auto& l) { f[l.pe_offset] = 'Q'; }, "Invalid PE file: no PE signature"},
      {"section table past the end", [](auto& f, auto& l) { PutU16(f, l.section_count, 200); },
       "Invalid PE file: the section table lies outside the file"},
      {"section data past the end", [](auto& f, auto& l) { Put(f, l.section_table + 16, static_cast<uint32_t>(f.size())); },
       "Invalid PE file: the raw data of section .text lies outside the file"},
      {"resource directory in no section", [](auto& f, auto& l) { Put(f, l.resource_directory_field, 0x00F00000); },
       "Invalid PE file: the resource directory lies in no section's data"},
      {"entry count beyond the section",
       [](auto& f, auto& l) { PutU16(f, l.resource_section_raw + 14, 0xFFFF); },
       "Invalid PE file: a resource table's entries lies outside the resource section"},
      {"name string beyond the section",
       [](auto& f, auto& l) { Put(f, l.resource_section_raw + 16, 0x8000FFF0u); },
       "Invalid PE file: a resource name lies outside the resource section"},
      {"sub-table pointing back at the root",
       [](auto& f, auto& l) { Put(f, l.resource_section_raw + 20, 0x80000000u); },
       "Invalid PE file: a resource table is reached twice"},
      {"data entry where a table belongs", [](auto& f, auto& l) { Put(f, l.resource_section_raw + 20, 0x40); },
       "Invalid PE file: the resource tree is not three levels deep"},
      {"data size past its section",
       [](auto& f, auto& l) { Put(f, l.note_data_size, GetU32(f, l.note_data_size) + 0x200); },
       "Invalid PE file: the data of resource TEXTFILE/NOTE runs past the end of its section"},
      {"data size near 4 GB", [](auto& f, auto& l) { Put(f, l.note_data_size, 0xFFFFFFFFu); },
       "Invalid PE file: the data of resource TEXTFILE/NOTE runs past the end of its section"},
      {"a new section is needed and bytes are in use after the section table",
       [](auto& f, auto& l) {
         f[l.section_table + 5 * 40 + 1] = 'X';  // the section after the resources cannot move
         f[l.section_table + 6 * 40 + 39] = 1;
       },
       "The executable has no room for one more section header"},
      {"signed", [](auto& f, auto& l) { Put(f, l.resource_directory_field + 2 * 8 + 4, 16); },
       "The executable is signed: embed the resources first, then sign it"},
  };
  const auto good = TinyPe();
  const TinyLayout layout = Layout(good);
  ASSERT_NE(layout.note_data_size, 0u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = good;
    c.change(file, layout);
    try {
      Installer(file, Bytes("package"));
      ADD_FAILURE() << "accepted";
    } catch (const Error& failure) {
      EXPECT_EQ(failure.Message(), c.message);
    }
  }
}

}  // namespace
}  // namespace sfx
