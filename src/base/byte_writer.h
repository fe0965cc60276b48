#pragma once
// A growing memory stream for writing little-endian data: used by the authoring tools and
// the tests that build packages and patch data.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace sfx {

class ByteWriter {
 public:
  // A negative Count raises "Stream write error"; 0 writes nothing.
  void Write(const void* source, std::ptrdiff_t count);
  void WriteBytes(std::span<const uint8_t> bytes) {
    Write(bytes.data(), static_cast<std::ptrdiff_t>(bytes.size()));
  }
  void WriteU8(uint8_t value) { Write(&value, 1); }
  void WriteU16(uint16_t value);
  void WriteU32(uint32_t value);
  void WriteI32(int32_t value) { WriteU32(static_cast<uint32_t>(value)); }
  void WriteU64(uint64_t value);
  void WriteText(std::string_view text) {
    Write(text.data(), static_cast<std::ptrdiff_t>(text.size()));
  }
  // A 32-bit signed length followed by the bytes.
  void WriteCountedString(std::string_view text);

  // Makes room for Count more bytes at once, so that a large output is not grown in steps.
  void Reserve(std::size_t count) { bytes_.reserve(bytes_.size() + count); }
  std::size_t Size() const { return bytes_.size(); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  std::vector<uint8_t> TakeBytes() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace sfx
