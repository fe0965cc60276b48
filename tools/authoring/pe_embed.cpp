#include "authoring/pe_embed.h"

#include <algorithm>
#include <array>

#include "base/error.h"

namespace sfx {
namespace {

constexpr uint32_t kResourceSectionFlags = 0x40000040;  // initialised data, readable
constexpr char kResourceSectionName[8] = {'.', 'r', 's', 'r', 'c'};
// Tools that find the resources by section name would otherwise read the old ones.
constexpr char kOldResourceSectionName[8] = {'.', 'o', 'l', 'd', 'r', 's', 'r', 'c'};
constexpr uint64_t kLimit32 = 0xFFFFFFFFu;

uint64_t AlignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

void WriteZeros(const ByteSink& sink, uint64_t count) {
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

// The image checksum that the system's image tools compute and check: the file as 16-bit
// little-endian words (an odd last byte as a word of its own) added with end-around carry,
// folded to 16 bits, plus the file's length. The checksum field itself counts as zero.
class PeChecksum {
 public:
  void Add(std::span<const uint8_t> bytes) {
    std::size_t i = 0;
    if (odd_ && !bytes.empty()) {
      Word(static_cast<uint32_t>(bytes[0]) << 8 | pending_);
      odd_ = false;
      i = 1;
    }
    for (; i + 1 < bytes.size(); i += 2) Word(uint32_t{bytes[i]} | uint32_t{bytes[i + 1]} << 8);
    if (i < bytes.size()) {
      pending_ = bytes[i];
      odd_ = true;
    }
    length_ += bytes.size();
  }

  uint32_t Finish() {
    if (odd_) Word(pending_);
    odd_ = false;
    return static_cast<uint32_t>(sum_ + length_);
  }

 private:
  void Word(uint32_t word) {
    sum_ += word;
    sum_ = (sum_ & 0xFFFF) + (sum_ >> 16);
  }

  uint64_t sum_ = 0;
  uint64_t length_ = 0;
  uint32_t pending_ = 0;
  bool odd_ = false;
};

ByteSink AppendTo(std::vector<uint8_t>& out) {
  return [&out](std::span<const uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); };
}

}  // namespace

void WritePeWithResources(std::span<const uint8_t> image, const ResourceList& resources, const ByteSink& sink) {
  const PeImage pe(image);
  if (pe.Directory(kPeCertificateDirectory).Size != 0) {
    // Any change breaks the signature; the signer's job comes after embedding.
    throw Error("The executable is signed: embed the resources first, then sign it");
  }
  if (pe.NumberOfDataDirectories() <= kPeResourceDirectory) {
    throw Error("The executable's optional header has no resource directory entry");
  }
  CheckRoomForSectionHeader(pe);

  const uint64_t section_rva = AlignUp(pe.EndOfSections(), pe.SectionAlignment());
  // Bytes after the last section (an overlay) stay where they are, before the new section.
  const uint64_t raw_offset = AlignUp(std::max<uint64_t>(image.size(), pe.EndOfRawData()), pe.FileAlignment());
  if (section_rva > kLimit32) throw Error("The resources do not fit in a 32-bit image");
  const ResourceSectionLayout layout = LayOutResourceSection(resources, static_cast<uint32_t>(section_rva));
  const uint64_t raw_size = AlignUp(layout.Size, pe.FileAlignment());
  const uint64_t image_size = AlignUp(section_rva + layout.Size, pe.SectionAlignment());
  const uint64_t initialized = uint64_t{pe.SizeOfInitializedData()} + raw_size;
  if (raw_offset + raw_size > kLimit32 || image_size > kLimit32 || initialized > kLimit32) {
    throw Error("The resources do not fit in a 32-bit image");
  }

  std::vector<uint8_t> prefix(image.begin(), image.end());
  prefix.resize(static_cast<std::size_t>(raw_offset), 0);
  const std::span<uint8_t> bytes(prefix);
  const std::size_t header = pe.SectionTableEnd();
  std::copy(std::begin(kResourceSectionName), std::end(kResourceSectionName), bytes.begin() + static_cast<std::ptrdiff_t>(header));
  PutU32(bytes, header + 8, layout.Size);
  PutU32(bytes, header + 12, static_cast<uint32_t>(section_rva));
  PutU32(bytes, header + 16, static_cast<uint32_t>(raw_size));
  PutU32(bytes, header + 20, static_cast<uint32_t>(raw_offset));
  PutU32(bytes, header + 36, kResourceSectionFlags);
  for (std::size_t i = 0; i < pe.Sections().size(); ++i) {
    if (pe.Sections()[i].Name == ".rsrc") {
      const auto name = bytes.begin() + static_cast<std::ptrdiff_t>(pe.SectionTableOffset() + i * kPeSectionHeaderSize);
      std::copy(std::begin(kOldResourceSectionName), std::end(kOldResourceSectionName), name);
    }
  }
  PutU16(bytes, pe.NumberOfSectionsOffset(), static_cast<uint16_t>(pe.Sections().size() + 1));
  PutU32(bytes, pe.SizeOfImageOffset(), static_cast<uint32_t>(image_size));
  PutU32(bytes, pe.SizeOfInitializedDataOffset(), static_cast<uint32_t>(initialized));
  PutU32(bytes, pe.CheckSumOffset(), 0);  // set once the rest is known, below
  PutU32(bytes, pe.DirectoryOffset(kPeResourceDirectory), static_cast<uint32_t>(section_rva));
  PutU32(bytes, pe.DirectoryOffset(kPeResourceDirectory) + 4, layout.Size);

  const auto emit = [&](const ByteSink& to) {
    to(prefix);
    to(layout.Head);
    uint64_t written = layout.Head.size();
    for (const auto& piece : layout.Pieces) {
      WriteZeros(to, piece.Offset - written);
      to(piece.Data);
      written = uint64_t{piece.Offset} + piece.Data.size();
    }
    WriteZeros(to, raw_size - written);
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

void WriteInstaller(std::span<const uint8_t> stub, std::span<const uint8_t> package, const ByteSink& sink) {
  ResourceList resources = ReadResources(PeImage(stub));
  PutResource(resources, {.Type = ResourceId::Numbered(kRtRcData), .Name = ResourceId::Named("LR4"), .Data = package});
  WritePeWithResources(stub, resources, sink);
}

std::vector<uint8_t> Installer(std::span<const uint8_t> stub, std::span<const uint8_t> package) {
  std::vector<uint8_t> out;
  WriteInstaller(stub, package, AppendTo(out));
  return out;
}

}  // namespace sfx
