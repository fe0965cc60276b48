/*
 * Gives positioned file I/O over a Windows handle. Each read and write passes its offset in an
 * OVERLAPPED rather than moving the file pointer, and spans too long for a DWORD count go in
 * pieces of at most 1 GiB. ReadAt and WriteAt loop until their span is used up, advancing the
 * offset by each call's count. SetLength does move the file pointer, because SetEndOfFile cuts or
 * extends the file at that pointer.
 */
#include "engine/handle_file_win32.h"

#include "base/error.h"
#include "base/system_error_win32.h"

namespace sfx {
namespace {

// Splits the 64-bit offset into its low and high DWORDs: offset 0x100000010 gives Offset 0x10 and
// OffsetHigh 1, with every other field zero.
OVERLAPPED At(uint64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

// ReadFile and WriteFile take a DWORD count: a longer span goes in pieces of at most this.
constexpr std::size_t kMaxPiece = std::size_t{1} << 30;

// A 3 GiB span thus goes as three 1 GiB pieces, each well inside the DWORD range.
DWORD PieceOf(std::size_t size) { return static_cast<DWORD>(size < kMaxPiece ? size : kMaxPiece); }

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
  while (!buffer.empty()) {
    OVERLAPPED position = At(offset);
    DWORD done = 0;
    if (!ReadFile(file_, buffer.data(), PieceOf(buffer.size()), &done, &position)) {
      ThrowLastSystemError();
    }
    // A successful read of zero bytes means the file ended before the buffer filled; raising here
    // keeps the loop from spinning forever.
    if (done == 0) ThrowStreamReadError();
    buffer = buffer.subspan(done);
    offset += done;
  }
}

void HandleFile::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    OVERLAPPED position = At(offset);
    DWORD done = 0;
    const BOOL written = WriteFile(file_, bytes.data(), PieceOf(bytes.size()), &done, &position);
    // A zero count would never shrink the span, so it is treated as a failure too.
    if (!written || done == 0) {
      if (write_failure_ == WriteFailure::Stream) ThrowStreamWriteError();
      // A write that succeeds with nothing written gives no reason.
      ThrowSystemError(written ? 0 : GetLastError());
    }
    bytes = bytes.subspan(done);
    offset += done;
  }
}

}  // namespace sfx
