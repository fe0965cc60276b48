#include "authoring/pe_image.h"

#include <algorithm>

#include "base/byte_reader.h"
#include "base/error.h"

namespace sfx {
namespace {

// Layout of the headers (little-endian):
//   DOS header    "MZ" ... uint32 offset of the PE signature at 0x3C
//   signature     "PE\0\0"
//   COFF header   20 bytes: machine u16, NumberOfSections u16, time u32, symbols u32 x2,
//                 SizeOfOptionalHeader u16, characteristics u16
//   optional      magic u16 (0x10B PE32, 0x20B PE32+); SizeOfInitializedData at 8,
//                 SectionAlignment 32, FileAlignment 36, SizeOfImage 56, SizeOfHeaders 60,
//                 CheckSum 64; NumberOfRvaAndSizes at 92 (PE32) or 108 (PE32+), the data
//                 directories (RVA u32, size u32 each) right after it
//   sections      NumberOfSections headers of 40 bytes: name[8], VirtualSize,
//                 VirtualAddress, SizeOfRawData, PointerToRawData, 12 bytes of relocation
//                 and line-number fields, characteristics
constexpr std::size_t kPeOffsetField = 0x3C;
constexpr std::size_t kCoffHeaderSize = 20;
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;

[[noreturn]] void Fail(const std::string& what) { throw Error("Invalid PE file: " + what); }

// True when [Offset, Offset + Size) lies in a range of Total bytes; cannot overflow.
bool Fits(uint64_t offset, uint64_t size, uint64_t total) { return offset <= total && size <= total - offset; }

// The part of a section that the file holds: its raw data, cut to its virtual size (the
// loader zero-fills the rest, and a raw size beyond the virtual size is file padding).
uint32_t FileBackedSize(const PeSection& section) {
  return section.VirtualSize == 0 ? section.RawSize : std::min(section.RawSize, section.VirtualSize);
}

}  // namespace

uint32_t GetU32(std::span<const uint8_t> bytes, std::size_t offset) {
  ByteReader reader(bytes);
  reader.Seek(offset);
  return reader.ReadU32();
}

void PutU16(std::span<uint8_t> bytes, std::size_t offset, uint16_t value) {
  bytes[offset] = static_cast<uint8_t>(value);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(std::span<uint8_t> bytes, std::size_t offset, uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

PeImage::PeImage(std::span<const uint8_t> file) : file_(file) {
  if (file.size() < kPeOffsetField + 4 || file[0] != 'M' || file[1] != 'Z') Fail("no DOS header");
  coff_offset_ = GetU32(file, kPeOffsetField);
  if (!Fits(coff_offset_, 4 + kCoffHeaderSize, file.size())) Fail("the PE header lies outside the file");
  ByteReader reader(file);
  reader.Seek(coff_offset_);
  if (reader.ReadU32() != 0x00004550) Fail("no PE signature");
  coff_offset_ += 4;
  reader.Skip(2);
  const uint16_t section_count = reader.ReadU16();
  reader.Skip(12);
  const uint16_t optional_size = reader.ReadU16();
  reader.Skip(2);

  optional_offset_ = reader.Position();
  if (!Fits(optional_offset_, optional_size, file.size())) Fail("the optional header lies outside the file");
  ByteReader optional(file.subspan(optional_offset_, optional_size));
  if (optional_size < 2) Fail("the optional header is too short");
  const uint16_t magic = optional.ReadU16();
  if (magic != kPe32Magic && magic != kPe32PlusMagic) Fail("unknown optional header magic");
  const std::size_t count_field = magic == kPe32Magic ? 92 : 108;
  if (optional_size < count_field + 4) Fail("the optional header is too short");
  optional.Seek(32);
  section_alignment_ = optional.ReadU32();
  file_alignment_ = optional.ReadU32();
  optional.Seek(60);
  size_of_headers_ = optional.ReadU32();
  optional.Seek(count_field);
  directory_count_ = optional.ReadU32();
  // Only the directories that the optional header has room for exist.
  directory_count_ = std::min<uint32_t>(directory_count_, static_cast<uint32_t>((optional_size - count_field - 4) / 8));
  directories_offset_ = optional_offset_ + count_field + 4;
  if (file_alignment_ == 0 || section_alignment_ == 0 || (file_alignment_ & (file_alignment_ - 1)) != 0 ||
      (section_alignment_ & (section_alignment_ - 1)) != 0) {
    Fail("section or file alignment is not a power of two");
  }

  section_table_offset_ = optional_offset_ + optional_size;
  if (!Fits(section_table_offset_, kPeSectionHeaderSize * section_count, file.size())) {
    Fail("the section table lies outside the file");
  }
  reader.Seek(section_table_offset_);
  for (uint16_t i = 0; i < section_count; ++i) {
    PeSection section;
    std::string name = reader.ReadText(8);
    section.Name = name.substr(0, name.find('\0'));
    section.VirtualSize = reader.ReadU32();
    section.VirtualAddress = reader.ReadU32();
    section.RawSize = reader.ReadU32();
    section.RawOffset = reader.ReadU32();
    reader.Skip(12);
    section.Characteristics = reader.ReadU32();
    if (!Fits(section.RawOffset, section.RawSize, file.size())) {
      Fail("the raw data of section " + section.Name + " lies outside the file");
    }
    sections_.push_back(std::move(section));
  }
}

uint32_t PeImage::SizeOfInitializedData() const { return GetU32(file_, SizeOfInitializedDataOffset()); }

PeDataDirectory PeImage::Directory(int index) const {
  if (index < 0 || static_cast<uint32_t>(index) >= directory_count_) return {};
  return {GetU32(file_, DirectoryOffset(index)), GetU32(file_, DirectoryOffset(index) + 4)};
}

const PeSection* PeImage::SectionOf(uint32_t rva) const {
  for (const auto& section : sections_) {
    if (rva >= section.VirtualAddress && rva - section.VirtualAddress < FileBackedSize(section)) {
      return &section;
    }
  }
  return nullptr;
}

std::span<const uint8_t> PeImage::SectionBytesFrom(uint32_t rva, const std::string& what) const {
  const PeSection* section = SectionOf(rva);
  if (section == nullptr) Fail(what + " lies in no section's data");
  const uint32_t start = rva - section->VirtualAddress;
  return file_.subspan(section->RawOffset + start, FileBackedSize(*section) - start);
}

std::span<const uint8_t> PeImage::BytesAt(uint32_t rva, uint32_t size, const std::string& what) const {
  if (size == 0) return {};
  auto rest = SectionBytesFrom(rva, what);
  if (size > rest.size()) Fail(what + " runs past the end of its section");
  return rest.first(size);
}

uint64_t PeImage::EndOfSections() const {
  uint64_t end = size_of_headers_;
  for (const auto& section : sections_) {
    end = std::max<uint64_t>(end, uint64_t{section.VirtualAddress} + std::max(section.VirtualSize, section.RawSize));
  }
  return end;
}

uint64_t PeImage::EndOfRawData() const {
  uint64_t end = size_of_headers_;
  for (const auto& section : sections_) {
    if (section.RawSize != 0) end = std::max<uint64_t>(end, uint64_t{section.RawOffset} + section.RawSize);
  }
  return end;
}

}  // namespace sfx
