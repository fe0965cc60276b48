#include "authoring/pe/pe_embed.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/error.h"
#include "pe/pe_checksum.h"

namespace sfx {
namespace {

constexpr uint32_t kResourceSectionFlags = 0x40000040;  // initialised data, readable
constexpr char kResourceSectionName[8] = {'.', 'r', 's', 'r', 'c'};
// Tools that find the resources by section name would otherwise read the old ones.
constexpr char kOldResourceSectionName[8] = {'.', 'o', 'l', 'd', 'r', 's', 'r', 'c'};
constexpr uint64_t kLimit32 = 0xFFFFFFFFu;
constexpr uint16_t kRunFromSwapOnRemovable = 0x0400;  // IMAGE_FILE_REMOVABLE_RUN_FROM_SWAP
constexpr uint16_t kRunFromSwapOnNetwork = 0x0800;    // IMAGE_FILE_NET_RUN_FROM_SWAP
// A large resource section starts on a page boundary in the file, whatever the file alignment.
// A loader that maps sections straight from the file (Wine does, with mmap) can only do so at
// a page-aligned file offset; anywhere else Wine reads the whole section into memory while it
// loads the image, so a package of hundreds of megabytes would be read in full, and held in
// memory, before the installer's first page shows. A section below kMappedFrom is read in well
// under a millisecond, against the hundreds that a start takes: it starts at the next multiple
// of the file alignment, as the format asks, and saves the installer up to a page of zeros.
// The gap before the section is zeros.
constexpr uint64_t kMappedFrom = uint64_t{1} << 20;
constexpr uint64_t kPageSize = 0x1000;

uint64_t AlignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

void WriteZeros(const OutputSink& sink, uint64_t count) {
  static constexpr std::array<uint8_t, 4096> kZeros{};
  while (count > 0) {
    const auto chunk = static_cast<std::size_t>(std::min<uint64_t>(count, kZeros.size()));
    sink(std::span(kZeros).first(chunk));
    count -= chunk;
  }
}

// The new section header goes right after the last one: that space must be inside the
// headers, before any section's data, and unused.
void CheckRoomForSectionHeader(const PeImage& pe) {
  uint64_t limit = pe.SizeOfHeaders();
  for (const auto& section : pe.Sections()) {
    if (section.RawSize != 0) limit = std::min<uint64_t>(limit, section.RawOffset);
  }
  const std::size_t start = pe.SectionTableEnd();
  const bool fits = start + kPeSectionHeaderSize <= limit && start + kPeSectionHeaderSize <= pe.File().size();
  if (!fits || !std::all_of(pe.File().begin() + static_cast<std::ptrdiff_t>(start),
                            pe.File().begin() + static_cast<std::ptrdiff_t>(start + kPeSectionHeaderSize),
                            [](uint8_t b) { return b == 0; })) {
    throw Error("The executable has no room for one more section header");
  }
}

OutputSink AppendTo(std::vector<uint8_t>& out) {
  return [&out](std::span<const uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); };
}

}  // namespace

namespace {

// Where the new resource section goes, and the sections that must move to make room for it.
struct Placement {
  uint64_t SectionRva = 0;
  // The stub's bytes before this offset are kept (those of sections and headers); zeros
  // follow up to RawOffset.
  uint64_t KeptBytes = 0;
  uint64_t RawOffset = 0;
  // Rebuild: the index of the resource section that the new one replaces; the sections after
  // it (relocations only) follow the new one. Append: none.
  std::optional<std::size_t> Replaced;
  std::vector<std::size_t> Moved;
};

// The resource section can be rebuilt where it is when it holds nothing but the resource
// directory and only the relocations lie after it, in the image and in the file: nothing
// points into relocation data, so it can move to follow the new resources. Linkers lay out
// their files so (ld and link.exe put .rsrc and .reloc last), and so does the system's
// resource update. Anything else gets a new last section instead.
std::optional<Placement> RebuildInPlace(const PeImage& pe) {
  const PeDataDirectory resources = pe.Directory(kPeResourceDirectory);
  const auto& sections = pe.Sections();
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    if (sections[i].VirtualAddress == resources.Rva && sections[i].RawSize != 0) found = i;
  }
  if (!found || resources.Size == 0) return std::nullopt;
  const PeSection& replaced = sections[*found];
  Placement placement{.SectionRva = replaced.VirtualAddress,
                      .KeptBytes = replaced.RawOffset,
                      .RawOffset = AlignUp(replaced.RawOffset, pe.FileAlignment()),
                      .Replaced = found};
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const PeSection& other = sections[i];
    if (i == *found) continue;
    const bool after = other.VirtualAddress > replaced.VirtualAddress;
    const bool raw_after = other.RawSize != 0 && other.RawOffset >= replaced.RawOffset;
    if (after != raw_after && other.RawSize != 0) return std::nullopt;
    if (!after) continue;
    if (other.Name != ".reloc") return std::nullopt;
    placement.Moved.push_back(i);
  }
  // The directories other than resources and relocations must not point into what moves.
  for (int d = 0; d < static_cast<int>(pe.NumberOfDataDirectories()); ++d) {
    const PeDataDirectory directory = pe.Directory(d);
    if (d == kPeResourceDirectory || d == kPeRelocationDirectory || directory.Size == 0) continue;
    if (directory.Rva >= replaced.VirtualAddress) return std::nullopt;
  }
  // Bytes after the last section (an overlay) would end up inside the moved sections.
  if (pe.File().size() > pe.EndOfRawData()) return std::nullopt;
  std::sort(placement.Moved.begin(), placement.Moved.end(),
            [&](std::size_t a, std::size_t b) { return sections[a].VirtualAddress < sections[b].VirtualAddress; });
  return placement;
}

Placement AppendSection(const PeImage& pe, std::span<const uint8_t> image) {
  CheckRoomForSectionHeader(pe);
  // Bytes after the last section (an overlay) stay where they are, before the new section.
  const uint64_t kept = std::max<uint64_t>(image.size(), pe.EndOfRawData());
  return {.SectionRva = AlignUp(pe.EndOfSections(), pe.SectionAlignment()),
          .KeptBytes = kept,
          .RawOffset = AlignUp(kept, pe.FileAlignment())};
}

}  // namespace

void WritePeWithResources(std::span<const uint8_t> image, const ResourceList& resources, const OutputSink& sink) {
  const PeImage pe(image);
  if (pe.Directory(kPeCertificateDirectory).Size != 0) {
    // Any change breaks the signature; the signer's job comes after embedding.
    throw Error("The executable is signed: embed the resources first, then sign it");
  }
  if (pe.NumberOfDataDirectories() <= kPeResourceDirectory) {
    throw Error("The executable's optional header has no resource directory entry");
  }
  const std::optional<Placement> rebuilt = RebuildInPlace(pe);
  Placement placement = rebuilt ? *rebuilt : AppendSection(pe, image);
  if (placement.SectionRva > kLimit32) throw Error("The resources do not fit in a 32-bit image");
  const ResourceSectionLayout layout = LayOutResourceSection(resources, static_cast<uint32_t>(placement.SectionRva));
  if (layout.Size >= kMappedFrom) placement.RawOffset = AlignUp(placement.RawOffset, kPageSize);
  const uint64_t raw_size = AlignUp(layout.Size, pe.FileAlignment());
  const auto& sections = pe.Sections();

  // The moved sections follow the new one, in the image and in the file, in their order.
  struct Move {
    const PeSection* Section;
    uint64_t Rva;
    uint64_t RawOffset;
  };
  std::vector<Move> moves;
  uint64_t next_rva = AlignUp(placement.SectionRva + layout.Size, pe.SectionAlignment());
  uint64_t next_raw = placement.RawOffset + raw_size;
  for (std::size_t i : placement.Moved) {
    const PeSection& section = sections[i];
    moves.push_back({&section, next_rva, next_raw});
    next_rva = AlignUp(next_rva + std::max(section.VirtualSize, section.RawSize), pe.SectionAlignment());
    next_raw += section.RawSize;
  }
  const uint64_t image_size = next_rva;
  uint64_t initialized = uint64_t{pe.SizeOfInitializedData()} + raw_size;
  if (placement.Replaced) initialized -= std::min<uint64_t>(initialized, sections[*placement.Replaced].RawSize);
  if (next_raw > kLimit32 || image_size > kLimit32 || initialized > kLimit32) {
    throw Error("The resources do not fit in a 32-bit image");
  }

  // Everything before the new section, with the headers edited.
  std::vector<uint8_t> prefix(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(std::min<uint64_t>(image.size(), placement.KeptBytes)));
  prefix.resize(static_cast<std::size_t>(placement.RawOffset), 0);
  const std::span<uint8_t> bytes(prefix);
  const std::size_t header = placement.Replaced ? pe.SectionTableOffset() + *placement.Replaced * kPeSectionHeaderSize
                                                : pe.SectionTableEnd();
  std::copy(std::begin(kResourceSectionName), std::end(kResourceSectionName), bytes.begin() + static_cast<std::ptrdiff_t>(header));
  PutU32(bytes, header + 8, layout.Size);
  PutU32(bytes, header + 12, static_cast<uint32_t>(placement.SectionRva));
  PutU32(bytes, header + 16, static_cast<uint32_t>(raw_size));
  PutU32(bytes, header + 20, static_cast<uint32_t>(placement.RawOffset));
  PutU32(bytes, header + 36, kResourceSectionFlags);
  if (placement.Replaced) {
    const PeDataDirectory relocations = pe.Directory(kPeRelocationDirectory);
    for (const Move& move : moves) {
      const std::size_t at = pe.SectionTableOffset() + static_cast<std::size_t>(move.Section - sections.data()) * kPeSectionHeaderSize;
      PutU32(bytes, at + 12, static_cast<uint32_t>(move.Rva));
      if (move.Section->RawSize != 0) PutU32(bytes, at + 20, static_cast<uint32_t>(move.RawOffset));
      const uint32_t old_rva = move.Section->VirtualAddress;
      if (relocations.Size != 0 && relocations.Rva >= old_rva && relocations.Rva - old_rva < std::max(move.Section->VirtualSize, move.Section->RawSize)) {
        PutU32(bytes, pe.DirectoryOffset(kPeRelocationDirectory), static_cast<uint32_t>(move.Rva + (relocations.Rva - old_rva)));
      }
    }
  } else {
    // Tools that find the resources by section name would otherwise read the old ones.
    for (std::size_t i = 0; i < sections.size(); ++i) {
      if (sections[i].Name == ".rsrc") {
        const auto name = bytes.begin() + static_cast<std::ptrdiff_t>(pe.SectionTableOffset() + i * kPeSectionHeaderSize);
        std::copy(std::begin(kOldResourceSectionName), std::end(kOldResourceSectionName), name);
      }
    }
    PutU16(bytes, pe.NumberOfSectionsOffset(), static_cast<uint16_t>(sections.size() + 1));
  }
  PutU32(bytes, pe.SizeOfImageOffset(), static_cast<uint32_t>(image_size));
  PutU32(bytes, pe.SizeOfInitializedDataOffset(), static_cast<uint32_t>(initialized));
  PutU32(bytes, pe.CheckSumOffset(), 0);  // set once the rest is known, below
  PutU32(bytes, pe.DirectoryOffset(kPeResourceDirectory), static_cast<uint32_t>(placement.SectionRva));
  PutU32(bytes, pe.DirectoryOffset(kPeResourceDirectory) + 4, layout.Size);

  const auto emit = [&](const OutputSink& to) {
    to(prefix);
    to(layout.Head);
    uint64_t written = layout.Head.size();
    for (const auto& piece : layout.Pieces) {
      WriteZeros(to, piece.Offset - written);
      to(piece.Data);
      written = uint64_t{piece.Offset} + piece.Data.size();
    }
    WriteZeros(to, raw_size - written);
    for (const Move& move : moves) to(image.subspan(move.Section->RawOffset, move.Section->RawSize));
  };
  // The checksum covers the whole output, so the output is walked once for it (with the
  // field itself zero) before it is written.
  PeChecksum checksum;
  emit([&checksum](std::span<const uint8_t> piece) { checksum.Add(piece); });
  PutU32(bytes, pe.CheckSumOffset(), checksum.Finish());
  emit(sink);
}

std::vector<uint8_t> PeWithResources(std::span<const uint8_t> image, const ResourceList& resources) {
  std::vector<uint8_t> out;
  WritePeWithResources(image, resources, AppendTo(out));
  return out;
}

void WriteInstaller(std::span<const uint8_t> stub, std::span<const uint8_t> package, const OutputSink& sink,
                    const InstallerIdentity& identity) {
  ResourceList resources = ReadResources(PeImage(stub));
  PutIdentity(resources, identity);
  PutResource(resources, {.Type = ResourceId::Numbered(kRtRcData), .Name = ResourceId::Named("LR4"), .Data = package});
  // The package is read where the loader maps it. Started from a network share or a removable
  // disk that goes away, a page of it that is not yet read would fault in the middle of an
  // item: these flags have the loader copy the whole image to the swap file first. From a local
  // disk the image is mapped as before.
  std::vector<uint8_t> runnable(stub.begin(), stub.end());
  const std::size_t characteristics = PeImage(runnable).CharacteristicsOffset();
  PutU16(runnable, characteristics,
         static_cast<uint16_t>(GetU16(runnable, characteristics) | kRunFromSwapOnRemovable | kRunFromSwapOnNetwork));
  WritePeWithResources(runnable, resources, sink);
}

std::vector<uint8_t> Installer(std::span<const uint8_t> stub, std::span<const uint8_t> package,
                               const InstallerIdentity& identity) {
  std::vector<uint8_t> out;
  WriteInstaller(stub, package, AppendTo(out), identity);
  return out;
}

}  // namespace sfx
