#pragma once
// A read-only view of a PE file held in memory: its checked headers (the reader the
// installer uses too) and the mapping from RVAs to file bytes. Every RVA and size taken from
// the file is checked against the file before it is used; a file that does not hold
// together raises an Error that names what is wrong.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "pe/pe_headers.h"

namespace sfx {

// True when File begins as a PE file does (an installer), rather than as a package.
inline bool IsPeFile(std::span<const uint8_t> file) { return file.size() >= 2 && file[0] == 'M' && file[1] == 'Z'; }

class PeImage {
 public:
  explicit PeImage(std::span<const uint8_t> file) : file_(file), headers_(file) {}

  std::span<const uint8_t> File() const { return file_; }
  const PeHeaders& Headers() const { return headers_; }
  const std::vector<PeSection>& Sections() const { return headers_.Sections(); }
  uint32_t SectionAlignment() const { return headers_.SectionAlignment(); }
  uint32_t FileAlignment() const { return headers_.FileAlignment(); }
  uint32_t SizeOfHeaders() const { return headers_.SizeOfHeaders(); }
  uint32_t SizeOfInitializedData() const { return GetU32(file_, SizeOfInitializedDataOffset()); }
  uint32_t NumberOfDataDirectories() const { return headers_.NumberOfDataDirectories(); }
  PeDataDirectory Directory(int index) const { return headers_.Directory(index); }

  // The header fields lie in the file, which is in memory, so their offsets fit a size_t.
  std::size_t NumberOfSectionsOffset() const { return InMemory(headers_.NumberOfSectionsOffset()); }
  std::size_t CharacteristicsOffset() const { return InMemory(headers_.CharacteristicsOffset()); }
  std::size_t SizeOfInitializedDataOffset() const { return InMemory(headers_.SizeOfInitializedDataOffset()); }
  std::size_t SizeOfImageOffset() const { return InMemory(headers_.SizeOfImageOffset()); }
  std::size_t CheckSumOffset() const { return InMemory(headers_.CheckSumOffset()); }
  std::size_t DirectoryOffset(int index) const { return InMemory(headers_.DirectoryOffset(index)); }
  std::size_t SectionTableOffset() const { return InMemory(headers_.SectionTableOffset()); }
  std::size_t SectionTableEnd() const { return InMemory(headers_.SectionTableEnd()); }

  // The file bytes of Size bytes at Rva; they must lie in one section's raw data. What names
  // the bytes in the error message.
  std::span<const uint8_t> BytesAt(uint32_t rva, uint32_t size, const std::string& what) const;
  // The file bytes from Rva to the end of its section's raw data.
  std::span<const uint8_t> SectionBytesFrom(uint32_t rva, const std::string& what) const;
  uint64_t EndOfSections() const { return headers_.EndOfSections(); }
  uint64_t EndOfRawData() const { return headers_.EndOfRawData(); }

 private:
  static std::size_t InMemory(uint64_t offset) { return static_cast<std::size_t>(offset); }
  const PeSection* SectionOf(uint32_t rva) const;

  std::span<const uint8_t> file_;
  PeHeaders headers_;
};

}  // namespace sfx
