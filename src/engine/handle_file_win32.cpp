#include "engine/handle_file_win32.h"

#include "base/error.h"
#include "base/system_error_win32.h"

namespace sfx {
namespace {

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

}  // namespace

uint64_t HandleFile::Length() {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file_, &size)) ThrowLastSystemError();
  return static_cast<uint64_t>(size.QuadPart);
}

void HandleFile::SetLength(uint64_t length) {
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(length);
  if (!SetFilePointerEx(file_, position, nullptr, FILE_BEGIN)) ThrowLastSystemError();
  if (!SetEndOfFile(file_)) ThrowLastSystemError();
}

void HandleFile::ReadAt(uint64_t offset, std::span<uint8_t> buffer) {
  // One page at a time at most: a DWORD count always holds it.
  while (!buffer.empty()) {
    OVERLAPPED position = At(offset);
    DWORD done = 0;
    if (!ReadFile(file_, buffer.data(), static_cast<DWORD>(buffer.size()), &done, &position)) {
      ThrowLastSystemError();
    }
    if (done == 0) ThrowStreamReadError();
    buffer = buffer.subspan(done);
    offset += done;
  }
}

void HandleFile::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    OVERLAPPED position = At(offset);
    DWORD done = 0;
    if (!WriteFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &done, &position) || done == 0) {
      ThrowStreamWriteError();
    }
    bytes = bytes.subspan(done);
    offset += done;
  }
}

}  // namespace sfx
