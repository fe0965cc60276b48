/*
 * Reads a PE image's headers from bytes in memory or from a random-access file; both constructors
 * pass a length and a piece reader to the one that parses. It reads the DOS header, the signature
 * and COFF header, the optional header with its directories, then the section table, checking each
 * piece against the file length first and raising "Invalid PE file: ..." otherwise. The query
 * methods answer from the recorded values alone.
 */
#include "pe/pe_headers.h"

#include <algorithm>
#include <cstring>

#include "base/byte_reader.h"
#include "base/error.h"
#include "base/random_access_file.h"

namespace sfx {
namespace {

constexpr std::size_t kDosHeaderSize = 0x40;
constexpr std::size_t kPeOffsetField = 0x3C;
constexpr std::size_t kSignatureAndCoffSize = 4 + 20;
constexpr uint32_t kPeSignature = 0x00004550;
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;

[[noreturn]] void Fail(const std::string& what) { throw Error("Invalid PE file: " + what); }

// True when [Offset, Offset + Size) lies in a range of Total bytes; cannot overflow.
bool Fits(uint64_t offset, uint64_t size, uint64_t total) { return offset <= total && size <= total - offset; }

// Zero is refused; 0x200 & 0x1FF is 0, so 0x200 passes, while 0x300 & 0x2FF is 0x200, so 0x300
// fails.
bool IsPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

// Every piece read is at most the largest header the fields can describe (a 64 KB optional
// header, 65,535 section headers), whatever the file's size.
std::vector<uint8_t> ReadPiece(const PeFileReader& read, uint64_t offset, std::size_t size) {
  std::vector<uint8_t> bytes(size);
  // An empty piece, such as a section table of no sections, never calls the reader.
  if (size != 0) read(offset, bytes);
  return bytes;
}

}  // namespace

PeHeaders::PeHeaders(std::span<const uint8_t> file)
    : PeHeaders(file.size(), [file](uint64_t offset, std::span<uint8_t> buffer) {
        // No check here: the constructor tests each piece with Fits against the span's size before
        // reading it.
        std::memcpy(buffer.data(), file.data() + offset, buffer.size());
      }) {}

PeHeaders::PeHeaders(RandomAccessFile& file)
    : PeHeaders(file.Length(), [&file](uint64_t offset, std::span<uint8_t> buffer) { file.ReadAt(offset, buffer); }) {}

PeHeaders::PeHeaders(uint64_t file_length, const PeFileReader& read) : file_length_(file_length) {
  if (file_length < kDosHeaderSize) Fail("no DOS header");
  const std::vector<uint8_t> dos = ReadPiece(read, 0, kDosHeaderSize);
  if (dos[0] != 'M' || dos[1] != 'Z') Fail("no DOS header");
  ByteReader dos_reader(dos);
  dos_reader.Seek(kPeOffsetField);
  const uint64_t pe_offset = dos_reader.ReadU32();
  if (!Fits(pe_offset, kSignatureAndCoffSize, file_length)) Fail("the PE header lies outside the file");

  const std::vector<uint8_t> coff = ReadPiece(read, pe_offset, kSignatureAndCoffSize);
  ByteReader reader(coff);
  if (reader.ReadU32() != kPeSignature) Fail("no PE signature");
  coff_offset_ = pe_offset + 4;
  // Machine is skipped; after NumberOfSections come 12 bytes of time stamp and symbol table
  // fields, then SizeOfOptionalHeader.
  reader.Skip(2);
  const uint16_t section_count = reader.ReadU16();
  reader.Skip(12);
  const uint16_t optional_size = reader.ReadU16();

  optional_offset_ = pe_offset + kSignatureAndCoffSize;
  if (!Fits(optional_offset_, optional_size, file_length)) Fail("the optional header lies outside the file");
  if (optional_size < 2) Fail("the optional header is too short");
  const std::vector<uint8_t> optional_bytes = ReadPiece(read, optional_offset_, optional_size);
  ByteReader optional(optional_bytes);
  const uint16_t magic = optional.ReadU16();
  if (magic != kPe32Magic && magic != kPe32PlusMagic) Fail("unknown optional header magic");
  // The directory count lies at 92 in PE32 and 108 in PE32+, where several fields before it are 8
  // bytes wide; its own 4 bytes must fit too.
  const std::size_t count_field = magic == kPe32Magic ? 92 : 108;
  if (optional_size < count_field + 4) Fail("the optional header is too short");
  // SectionAlignment and FileAlignment lie at 32 and 36, SizeOfHeaders and CheckSum at 60 and 64,
  // in both formats.
  optional.Seek(32);
  section_alignment_ = optional.ReadU32();
  file_alignment_ = optional.ReadU32();
  optional.Seek(60);
  size_of_headers_ = optional.ReadU32();
  checksum_ = optional.ReadU32();
  // A PE32 optional header of 224 bytes has room for (224 - 92 - 4) / 8 = 16 entries, so a count
  // of 20 still gives 16.
  optional.Seek(count_field);
  // Only the directories that the optional header has room for exist.
  const uint32_t directory_count =
      std::min<uint32_t>(optional.ReadU32(), static_cast<uint32_t>((optional_size - count_field - 4) / 8));
  directories_offset_ = optional_offset_ + count_field + 4;
  for (uint32_t i = 0; i < directory_count; ++i) {
    const uint32_t address = optional.ReadU32();
    directories_.push_back({address, optional.ReadU32()});
  }
  if (!IsPowerOfTwo(file_alignment_) || !IsPowerOfTwo(section_alignment_)) {
    Fail("section or file alignment is not a power of two");
  }

  section_table_offset_ = optional_offset_ + optional_size;
  if (!Fits(section_table_offset_, kPeSectionHeaderSize * section_count, file_length)) {
    Fail("the section table lies outside the file");
  }
  const std::vector<uint8_t> table = ReadPiece(read, section_table_offset_, kPeSectionHeaderSize * section_count);
  ByteReader sections(table);
  for (uint16_t i = 0; i < section_count; ++i) {
    PeSection section;
    std::string name = sections.ReadText(8);
    // Names are NUL-padded to 8 bytes; when the 8 bytes hold no NUL, npos keeps the whole name.
    section.Name = name.substr(0, name.find('\0'));
    section.VirtualSize = sections.ReadU32();
    section.VirtualAddress = sections.ReadU32();
    section.RawSize = sections.ReadU32();
    section.RawOffset = sections.ReadU32();
    sections.Skip(12);
    section.Characteristics = sections.ReadU32();
    if (!Fits(section.RawOffset, section.RawSize, file_length)) {
      Fail("the raw data of section " + section.Name + " lies outside the file");
    }
    sections_.push_back(std::move(section));
  }
}

PeDataDirectory PeHeaders::Directory(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= directories_.size()) return {};
  return directories_[static_cast<std::size_t>(index)];
}

// The image's extent in memory, unrounded: a section at 0x1000 with VirtualSize 0x800 and RawSize
// 0xA00 ends at 0x1A00.
uint64_t PeHeaders::EndOfSections() const {
  uint64_t end = size_of_headers_;
  for (const auto& section : sections_) {
    end = std::max<uint64_t>(end, uint64_t{section.VirtualAddress} + std::max(section.VirtualSize, section.RawSize));
  }
  return end;
}

uint64_t PeHeaders::EndOfRawData() const {
  uint64_t end = size_of_headers_;
  for (const auto& section : sections_) {
    // Sections without raw data are left out, since their RawOffset says nothing about where data
    // ends.
    if (section.RawSize != 0) end = std::max<uint64_t>(end, uint64_t{section.RawOffset} + section.RawSize);
  }
  return end;
}

}  // namespace sfx
