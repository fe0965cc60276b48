/*
 * Parses a byte patch into its new length, mode and records, whose bytes point into the input. A
 * negative new length or offset throws kInvalidBytePatch.
 */
#include "engine/byte_patch_data.h"

#include <algorithm>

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
  // A zero or negative count, or a mode that is neither kPatchModeBytes nor kPatchModeRuns, gives
  // a patch with NewLength and PatchMode but no records.
  if (record_count <= 0) return patch;
  if (patch.PatchMode != kPatchModeBytes && patch.PatchMode != kPatchModeRuns) return patch;

  // A count larger than the records present must not reserve memory for them.
  std::size_t smallest = patch.PatchMode == kPatchModeBytes ? kByteRecordSize : kRunRecordHeaderSize;
  patch.Records.reserve(std::min(static_cast<std::size_t>(record_count), reader.Remaining() / smallest));
  for (int32_t i = 0; i < record_count; ++i) {
    BytePatchRecord record;
    record.Offset = ReadPosition(reader);
    if (patch.PatchMode == kPatchModeBytes) {
      record.Bytes = reader.Take(1);
    } else {
      int32_t length = reader.ReadI32();
      if (length > 0) record.Bytes = reader.Take(static_cast<std::size_t>(length));
    }
    // Run records of length zero or less are read past and dropped, so Records holds only records
    // that carry bytes.
    if (!record.Bytes.empty()) patch.Records.push_back(record);
  }
  return patch;
}

}  // namespace sfx
