/*
 * Serializes byte patches and resource patches through a ByteWriter, field by field in a fixed
 * order. Each optional count, length or size, when set, is written in place of the real number, so
 * that malformed data can be produced on purpose. Resource types and names go through WriteKey,
 * either as a number or as text.
 */
#include "authoring/codec/patch_writer.h"

#include "base/byte_writer.h"

namespace sfx {
namespace {

// Tag 0 is followed by a 16-bit number; tag 1 by the text's length as 16 bits, then the text.
void WriteKey(ByteWriter& out, const ResourceKeySource& key) {
  if (const auto* id = std::get_if<uint16_t>(&key)) {
    out.WriteU8(0);
    out.WriteU16(*id);
  } else {
    const auto& text = std::get<std::string>(key);
    out.WriteU8(1);
    out.WriteU16(static_cast<uint16_t>(text.size()));
    out.WriteText(text);
  }
}

}  // namespace

std::vector<uint8_t> WriteBytePatch(const BytePatchSource& patch) {
  ByteWriter out;
  out.WriteU32(patch.Reserved);
  out.WriteI32(patch.NewLength);
  out.WriteU32(patch.PatchMode);
  out.WriteI32(patch.RecordCount.value_or(static_cast<int32_t>(patch.Records.size())));
  for (const auto& record : patch.Records) {
    out.WriteI32(record.Offset);
    // Mode 0 writes one byte per record (0 when Bytes is empty). Any other mode writes a length
    // and then every byte.
    if (patch.PatchMode == 0) {
      out.WriteU8(record.Bytes.empty() ? 0 : record.Bytes.front());
    } else {
      out.WriteI32(record.Length.value_or(static_cast<int32_t>(record.Bytes.size())));
      out.WriteBytes(record.Bytes);
    }
  }
  return out.TakeBytes();
}

std::vector<uint8_t> WriteResourcePatch(const std::vector<ResourceEntrySource>& entries,
                                        std::optional<int32_t> entry_count) {
  ByteWriter out;
  out.WriteI32(entry_count.value_or(static_cast<int32_t>(entries.size())));
  for (const auto& entry : entries) {
    WriteKey(out, entry.Type);
    WriteKey(out, entry.Name);
    out.WriteU16(entry.LanguageId);
    out.WriteI32(entry.ResourceSize.value_or(static_cast<int32_t>(entry.Data.size())));
    out.WriteBytes(entry.Data);
  }
  return out.TakeBytes();
}

}  // namespace sfx
