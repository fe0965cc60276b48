/*
 * Every read goes through Take, which checks the count against what is left before the cursor
 * moves, so a failed read leaves the position where it was; the integer readers build
 * little-endian values from the bytes taken.
 */
#include "base/byte_reader.h"

#include <cstring>

#include "base/error.h"

namespace sfx {

void ByteReader::Seek(std::size_t position) {
  // Position equal to the size is allowed: it is the end, where Remaining is 0.
  if (position > data_.size()) ThrowStreamReadError();
  position_ = position;
}

std::span<const uint8_t> ByteReader::Take(std::size_t count) {
  // Compared with Remaining rather than position_ + count, so that a huge count cannot wrap.
  if (count > Remaining()) ThrowStreamReadError();
  auto view = data_.subspan(position_, count);
  position_ += count;
  return view;
}

void ByteReader::ReadExact(void* destination, std::size_t count) {
  if (count == 0) return;
  auto bytes = Take(count);
  std::memcpy(destination, bytes.data(), count);
}

uint8_t ByteReader::ReadU8() { return Take(1)[0]; }

uint16_t ByteReader::ReadU16() {
  auto b = Take(2);
  // Low byte first: bytes 0x34 0x12 give 0x1234.
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t ByteReader::ReadU32() {
  auto b = Take(4);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

uint64_t ByteReader::ReadU64() {
  uint64_t low = ReadU32();
  uint64_t high = ReadU32();
  return low | (high << 32);
}

std::string ByteReader::ReadText(std::size_t count) {
  auto bytes = Take(count);
  return std::string(bytes.begin(), bytes.end());
}

std::string ByteReader::ReadCountedString() {
  int32_t length = ReadI32();
  // A negative length fails here; a length longer than what is left fails in Take, before any
  // string is built.
  if (length < 0) ThrowStreamReadError();
  return ReadText(static_cast<std::size_t>(length));
}

}  // namespace sfx
