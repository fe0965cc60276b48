#pragma once
// The headers of a PE file (PE32 or PE32+), read from the file without taking in more of it
// than the headers themselves, so that a large file costs no more than a small one. Every
// offset and size taken from the file is checked against the file before it is used; a file
// that does not hold together raises "Invalid PE file: " and what is wrong.
//
// Layout (little-endian):
//   DOS header    "MZ" ... uint32 offset of the PE signature at 0x3C
//   signature     "PE\0\0"
//   COFF header   20 bytes: machine u16, NumberOfSections u16, time u32, symbols u32 x2,
//                 SizeOfOptionalHeader u16, characteristics u16
//   optional      magic u16 (0x10B PE32, 0x20B PE32+); SizeOfInitializedData at 8,
//                 SectionAlignment 32, FileAlignment 36, SizeOfImage 56, SizeOfHeaders 60,
//                 CheckSum 64; NumberOfRvaAndSizes at 92 (PE32) or 108 (PE32+), the data
//                 directories (address u32, size u32 each) right after it
//   sections      NumberOfSections headers of 40 bytes: name[8], VirtualSize,
//                 VirtualAddress, SizeOfRawData, PointerToRawData, 12 bytes of relocation
//                 and line-number fields, characteristics
// Bytes after the furthest end of any section's raw data (the overlay) are no part of the
// image: the loader never maps them, and tools append archives or a signature there.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/function_ref.h"

namespace sfx {

class RandomAccessFile;

inline constexpr std::size_t kPeSectionHeaderSize = 40;
inline constexpr int kPeResourceDirectory = 2;
// Unlike every other directory, its address is a file offset: the certificate table is not
// loaded, so it has no RVA, and it normally lies in the overlay.
inline constexpr int kPeCertificateDirectory = 4;
inline constexpr int kPeRelocationDirectory = 5;

struct PeSection {
  std::string Name;
  uint32_t VirtualSize = 0;
  uint32_t VirtualAddress = 0;
  uint32_t RawSize = 0;
  uint32_t RawOffset = 0;
  uint32_t Characteristics = 0;
};

struct PeDataDirectory {
  uint32_t Rva = 0;  // a file offset for the certificate directory
  uint32_t Size = 0;
  bool operator==(const PeDataDirectory&) const = default;
};

// Fills Buffer with the file's bytes from Offset; the range has been checked to lie in the file.
using PeFileReader = FunctionRef<void(uint64_t offset, std::span<uint8_t> buffer)>;

class PeHeaders {
 public:
  PeHeaders(uint64_t file_length, const PeFileReader& read);
  explicit PeHeaders(std::span<const uint8_t> file);
  explicit PeHeaders(RandomAccessFile& file);

  uint64_t FileLength() const { return file_length_; }
  const std::vector<PeSection>& Sections() const { return sections_; }
  uint32_t SectionAlignment() const { return section_alignment_; }
  uint32_t FileAlignment() const { return file_alignment_; }
  uint32_t SizeOfHeaders() const { return size_of_headers_; }
  uint32_t CheckSum() const { return checksum_; }
  uint32_t NumberOfDataDirectories() const { return static_cast<uint32_t>(directories_.size()); }
  // An absent directory (beyond NumberOfRvaAndSizes) reads as empty.
  PeDataDirectory Directory(int index) const;

  // File offsets of the header fields that an editor of the file rewrites.
  // They lie in the headers, so inside the file.
  uint64_t NumberOfSectionsOffset() const { return coff_offset_ + 2; }
  uint64_t CharacteristicsOffset() const { return coff_offset_ + 18; }
  uint64_t SizeOfInitializedDataOffset() const { return optional_offset_ + 8; }
  uint64_t SizeOfImageOffset() const { return optional_offset_ + 56; }
  uint64_t CheckSumOffset() const { return optional_offset_ + 64; }
  uint64_t DirectoryOffset(int index) const { return directories_offset_ + 8 * static_cast<uint64_t>(index); }
  uint64_t SectionTableOffset() const { return section_table_offset_; }
  uint64_t SectionTableEnd() const { return section_table_offset_ + kPeSectionHeaderSize * sections_.size(); }

  // The lowest RVA above every section, before alignment.
  uint64_t EndOfSections() const;
  // The furthest end of any section's raw data in the file, and at least the end of the
  // headers: where the overlay begins.
  uint64_t EndOfRawData() const;

 private:
  uint64_t file_length_ = 0;
  std::vector<PeSection> sections_;
  std::vector<PeDataDirectory> directories_;
  uint64_t coff_offset_ = 0;
  uint64_t optional_offset_ = 0;
  uint64_t directories_offset_ = 0;
  uint64_t section_table_offset_ = 0;
  uint32_t section_alignment_ = 0;
  uint32_t file_alignment_ = 0;
  uint32_t size_of_headers_ = 0;
  uint32_t checksum_ = 0;
};

}  // namespace sfx
