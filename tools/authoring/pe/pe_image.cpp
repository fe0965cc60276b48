#include "authoring/pe/pe_image.h"

#include <algorithm>

#include "base/error.h"

namespace sfx {
namespace {

[[noreturn]] void Fail(const std::string& what) { throw Error("Invalid PE file: " + what); }

// The part of a section that the file holds: its raw data, cut to its virtual size (the
// loader zero-fills the rest, and a raw size beyond the virtual size is file padding).
uint32_t FileBackedSize(const PeSection& section) {
  return section.VirtualSize == 0 ? section.RawSize : std::min(section.RawSize, section.VirtualSize);
}

}  // namespace

const PeSection* PeImage::SectionOf(uint32_t rva) const {
  for (const auto& section : Sections()) {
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

}  // namespace sfx
