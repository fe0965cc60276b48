#pragma once
// A RandomAccessFile over an open Windows file handle (not owned). Every read and write
// names its position, so nothing depends on the handle's file pointer.
#include <windows.h>

#include "base/random_access_file.h"

namespace sfx {

class HandleFile : public RandomAccessFile {
 public:
  // How a failed write is reported: as the stream's "Stream write error", or with the
  // system's reason.
  enum class WriteFailure { Stream, System };

  explicit HandleFile(HANDLE file, WriteFailure write_failure = WriteFailure::Stream)
      : file_(file), write_failure_(write_failure) {}

  // Failures of the length operations and of reads raise the system's error; a failed or
  // short write raises what WriteFailure asks for.
  uint64_t Length() override;
  void SetLength(uint64_t length) override;
  void ReadAt(uint64_t offset, std::span<uint8_t> buffer) override;
  void WriteAt(uint64_t offset, std::span<const uint8_t> bytes) override;

 private:
  HANDLE file_;  // not owned
  WriteFailure write_failure_;
};

}  // namespace sfx
