#pragma once
// A RandomAccessFile over an open Windows file handle (not owned). Every read and write
// names its position, so nothing depends on the handle's file pointer.
#include <windows.h>

#include "engine/random_access_file.h"

namespace sfx {

class HandleFile : public RandomAccessFile {
 public:
  explicit HandleFile(HANDLE file) : file_(file) {}

  // Failures of the length operations and of reads raise the system's error; a failed or
  // short write raises "Stream write error".
  uint64_t Length() override;
  void SetLength(uint64_t length) override;
  void ReadAt(uint64_t offset, std::span<uint8_t> buffer) override;
  void WriteAt(uint64_t offset, std::span<const uint8_t> bytes) override;

 private:
  HANDLE file_;  // not owned
};

}  // namespace sfx
