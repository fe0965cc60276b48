/*
 * Appends to the end of one vector: integers are written low byte first, and a counted string is a
 * 32-bit length followed by its bytes.
 */
#include "base/byte_writer.h"

#include "base/error.h"

namespace sfx {

void ByteWriter::Write(const void* source, std::ptrdiff_t count) {
  // A negative count is refused instead of being taken as a huge size.
  if (count < 0) ThrowStreamWriteError();
  if (count == 0) return;
  auto* bytes = static_cast<const uint8_t*>(source);
  bytes_.insert(bytes_.end(), bytes, bytes + count);
}

void ByteWriter::WriteU16(uint16_t value) {
  // 0x1234 goes out as 0x34, then 0x12.
  uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  Write(b, 2);
}

void ByteWriter::WriteU32(uint32_t value) {
  uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                  static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  Write(b, 4);
}

void ByteWriter::WriteU64(uint64_t value) {
  // Low half first, then the high half.
  WriteU32(static_cast<uint32_t>(value));
  WriteU32(static_cast<uint32_t>(value >> 32));
}

void ByteWriter::WriteCountedString(std::string_view text) {
  WriteI32(static_cast<int32_t>(text.size()));
  WriteText(text);
}

}  // namespace sfx
