#pragma once
// Byte patch data: a new length for a file and the bytes to write into it afterwards. The
// whole patch is read and checked here before any file is touched.
//
// Layout, little-endian, no padding:
//   header, 16 bytes:
//     0  Reserved     32-bit, ignored
//     4  NewLength    32-bit signed, the file's length before any record is applied
//     8  PatchMode    32-bit: 0 single bytes, 1 runs, any other value: no records
//    12  RecordCount  32-bit signed; 0 or less: no records
//   PatchMode 0 record, 5 bytes: Offset (32-bit signed), Value (8-bit)
//   PatchMode 1 record, 8 bytes + Length: Offset (32-bit signed), Length (32-bit signed),
//     then Length bytes; a Length of 0 or less takes no bytes
//   Bytes after the last record are ignored.
#include <cstdint>
#include <span>
#include <vector>

namespace sfx {

inline constexpr std::size_t kBytePatchHeaderSize = 16;
inline constexpr std::size_t kByteRecordSize = 5;
inline constexpr std::size_t kRunRecordHeaderSize = 8;
inline constexpr uint32_t kPatchModeBytes = 0;
inline constexpr uint32_t kPatchModeRuns = 1;
inline constexpr const char* kInvalidBytePatch = "Invalid byte patch data";

// One write into the file: Bytes at Offset, Offset + 1, and so on. Bytes points into the
// patch data.
struct BytePatchRecord {
  uint32_t Offset = 0;
  std::span<const uint8_t> Bytes;
};

// A checked patch. The records stay in the patch data where they stand (a million records
// would otherwise cost far more memory than the data itself) and are decoded again, without
// checks, whenever they are visited.
struct BytePatch {
  uint32_t NewLength = 0;
  uint32_t PatchMode = 0;
  // The records of PatchMode 0 or 1, back to back; empty for any other mode.
  std::span<const uint8_t> RecordData;
  uint32_t RecordCount = 0;
  // One past the furthest byte that any record writes; 0 when no record writes anything.
  uint64_t RecordsEnd = 0;

  // Calls Visit(BytePatchRecord) for every record that writes something, in patch order.
  template <typename Visit>
  void ForEachRecord(Visit&& visit) const;
  std::vector<BytePatchRecord> Records() const;
};

// Reads and checks the whole patch. Fails with "Stream read error" when the data ends before
// the header or inside a record, and with "Invalid byte patch data" for a negative NewLength
// or Offset, which no file position can take.
BytePatch ParseBytePatch(std::span<const uint8_t> data);

namespace byte_patch_detail {
inline uint32_t LoadU32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
}  // namespace byte_patch_detail

template <typename Visit>
void BytePatch::ForEachRecord(Visit&& visit) const {
  using byte_patch_detail::LoadU32;
  const uint8_t* p = RecordData.data();
  for (uint32_t i = 0; i < RecordCount; ++i) {
    const uint32_t offset = LoadU32(p);
    if (PatchMode == kPatchModeBytes) {
      visit(BytePatchRecord{offset, std::span<const uint8_t>(p + 4, 1)});
      p += kByteRecordSize;
    } else {
      const auto length = static_cast<int32_t>(LoadU32(p + 4));
      p += kRunRecordHeaderSize;
      if (length > 0) {
        visit(BytePatchRecord{offset, std::span<const uint8_t>(p, static_cast<std::size_t>(length))});
        p += length;
      }
    }
  }
}

}  // namespace sfx
