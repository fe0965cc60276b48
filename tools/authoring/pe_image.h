#pragma once
// A read-only view of a PE file (PE32 or PE32+) with its headers checked: the section table,
// the data directories, and the mapping from RVAs to file bytes. Every offset, RVA and size
// taken from the file is checked against the file before it is used; a file that does not
// hold together raises an Error that names what is wrong.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sfx {

inline constexpr std::size_t kPeSectionHeaderSize = 40;
inline constexpr int kPeResourceDirectory = 2;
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
  uint32_t Rva = 0;
  uint32_t Size = 0;
};

class PeImage {
 public:
  explicit PeImage(std::span<const uint8_t> file);

  std::span<const uint8_t> File() const { return file_; }
  const std::vector<PeSection>& Sections() const { return sections_; }
  uint32_t SectionAlignment() const { return section_alignment_; }
  uint32_t FileAlignment() const { return file_alignment_; }
  uint32_t SizeOfHeaders() const { return size_of_headers_; }
  uint32_t SizeOfInitializedData() const;
  uint32_t NumberOfDataDirectories() const { return directory_count_; }
  // An absent directory (beyond NumberOfRvaAndSizes) reads as empty.
  PeDataDirectory Directory(int index) const;

  // File offsets of the header fields that an editor of the file rewrites.
  std::size_t NumberOfSectionsOffset() const { return coff_offset_ + 2; }
  std::size_t SizeOfInitializedDataOffset() const { return optional_offset_ + 8; }
  std::size_t SizeOfImageOffset() const { return optional_offset_ + 56; }
  std::size_t CheckSumOffset() const { return optional_offset_ + 64; }
  std::size_t DirectoryOffset(int index) const { return directories_offset_ + 8 * static_cast<std::size_t>(index); }
  std::size_t SectionTableOffset() const { return section_table_offset_; }
  std::size_t SectionTableEnd() const { return section_table_offset_ + kPeSectionHeaderSize * sections_.size(); }

  // The file bytes of Size bytes at Rva; they must lie in one section's raw data. What names
  // the bytes in the error message.
  std::span<const uint8_t> BytesAt(uint32_t rva, uint32_t size, const std::string& what) const;
  // The file bytes from Rva to the end of its section's raw data.
  std::span<const uint8_t> SectionBytesFrom(uint32_t rva, const std::string& what) const;
  // The lowest RVA above every section, before alignment.
  uint64_t EndOfSections() const;
  // The end of the last section's raw data in the file, or the end of the headers.
  uint64_t EndOfRawData() const;

 private:
  const PeSection* SectionOf(uint32_t rva) const;

  std::span<const uint8_t> file_;
  std::vector<PeSection> sections_;
  std::size_t coff_offset_ = 0;
  std::size_t optional_offset_ = 0;
  std::size_t directories_offset_ = 0;
  std::size_t section_table_offset_ = 0;
  uint32_t directory_count_ = 0;
  uint32_t section_alignment_ = 0;
  uint32_t file_alignment_ = 0;
  uint32_t size_of_headers_ = 0;
};

// Little-endian field access on raw bytes, for header edits; the caller has checked the range.
uint32_t GetU32(std::span<const uint8_t> bytes, std::size_t offset);
void PutU16(std::span<uint8_t> bytes, std::size_t offset, uint16_t value);
void PutU32(std::span<uint8_t> bytes, std::size_t offset, uint32_t value);

}  // namespace sfx
