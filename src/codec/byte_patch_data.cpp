/*
 * Parses a byte patch in one pass that checks everything: the header, then each record read
 * through ByteReader, noting the furthest byte any record writes. The records stay where they are
 * as a span, for BytePatch::ForEachRecord to decode again later without checks.
 */
#include "codec/byte_patch_data.h"

#include "base/byte_reader.h"
#include "base/error.h"

namespace sfx {
namespace {

uint32_t ReadPosition(ByteReader& reader) {
  int32_t value = reader.ReadI32();
  if (value < 0) throw Error(kInvalidBytePatch);
  return static_cast<uint32_t>(value);
}

}  // namespace

BytePatch ParseBytePatch(std::span<const uint8_t> data) {
  ByteReader reader(data);
  BytePatch patch;
  reader.ReadU32();  // Reserved
  patch.NewLength = ReadPosition(reader);
  patch.PatchMode = reader.ReadU32();
  int32_t record_count = reader.ReadI32();
  // A count of zero or less, or an unknown mode, returns with RecordCount 0 and empty RecordData,
  // so ForEachRecord visits nothing.
  if (record_count <= 0) return patch;
  if (patch.PatchMode != kPatchModeBytes && patch.PatchMode != kPatchModeRuns) return patch;

  const std::size_t records_start = reader.Position();
  for (int32_t i = 0; i < record_count; ++i) {
    const uint64_t offset = ReadPosition(reader);
    uint64_t length = 1;
    if (patch.PatchMode == kPatchModeBytes) {
      reader.Skip(1);
    } else {
      const int32_t run = reader.ReadI32();
      // A run length of zero or less takes no bytes and writes nothing, so it leaves RecordsEnd
      // alone.
      length = run > 0 ? static_cast<uint64_t>(run) : 0;
      reader.Skip(static_cast<std::size_t>(length));
    }
    // For example, offset 10 with a 3-byte run raises RecordsEnd to 13.
    if (length > 0 && offset + length > patch.RecordsEnd) patch.RecordsEnd = offset + length;
  }
  patch.RecordData = data.subspan(records_start, reader.Position() - records_start);
  patch.RecordCount = static_cast<uint32_t>(record_count);
  return patch;
}

std::vector<BytePatchRecord> BytePatch::Records() const {
  std::vector<BytePatchRecord> records;
  ForEachRecord([&](const BytePatchRecord& record) { records.push_back(record); });
  return records;
}

}  // namespace sfx
