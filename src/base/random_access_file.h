#pragma once
// The few file operations the byte patch needs, so that the same page logic runs over a
// Windows file handle in the installer and over a host file or memory in tests and benchmarks.
#include <cstdint>
#include <span>

namespace sfx {

class RandomAccessFile {
 public:
  virtual ~RandomAccessFile() = default;
  virtual uint64_t Length() = 0;
  // Shortens or lengthens the file; new bytes read as zero.
  virtual void SetLength(uint64_t length) = 0;
  // Fills Buffer from Offset; the whole range lies inside the file.
  virtual void ReadAt(uint64_t offset, std::span<uint8_t> buffer) = 0;
  // Writes Bytes at Offset, lengthening the file (with zeros in any gap) when it ends earlier.
  virtual void WriteAt(uint64_t offset, std::span<const uint8_t> bytes) = 0;
};

}  // namespace sfx
