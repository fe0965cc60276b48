#pragma once
// A read cursor over bytes that cannot go past their end: the byte stream every reader of
// outside data (package, patch data, pictures) uses. Every read is exact: when fewer bytes
// are left than asked for, nothing is read and "Stream read error" is raised. Lengths are
// checked against what is left before anything is allocated.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace sfx {

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

  std::size_t Size() const { return data_.size(); }
  std::size_t Position() const { return position_; }
  std::size_t Remaining() const { return data_.size() - position_; }
  bool AtEnd() const { return position_ == data_.size(); }
  // Moves to an absolute position; past the end raises "Stream read error".
  void Seek(std::size_t position);

  void ReadExact(void* destination, std::size_t count);
  // A view of the next Count bytes, in place; the cursor moves past them.
  std::span<const uint8_t> Take(std::size_t count);
  // A reader over the next Count bytes; the cursor moves past them.
  ByteReader Slice(std::size_t count) { return ByteReader(Take(count)); }
  void Skip(std::size_t count) { Take(count); }

  uint8_t ReadU8();
  uint16_t ReadU16();
  uint32_t ReadU32();
  int32_t ReadI32() { return static_cast<int32_t>(ReadU32()); }
  uint64_t ReadU64();
  // Count bytes as a byte string.
  std::string ReadText(std::size_t count);
  // A 32-bit signed length followed by that many bytes; a negative length is a read error.
  std::string ReadCountedString();

 private:
  std::span<const uint8_t> data_;
  std::size_t position_ = 0;
};

}  // namespace sfx
