/*
 * Computes SHA-256 through the system's CNG: Sha256Hash opens an algorithm provider and a hash
 * object in its constructor, takes data through Add, and yields the digest once through Finish.
 * The free functions hash a byte span, a file opened by path, or an open handle read in 1 MiB
 * pieces from offset zero. Any failing CNG status raises an Error that shows the status as eight
 * hex digits.
 */
#include "engine/content_hash_win32.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/system_error_win32.h"
#include "base/unique_handle_win32.h"
#include "engine/full_path_win32.h"

namespace sfx {
namespace {

// Large enough that the system calls cost nothing beside the hashing, small enough for any
// installer's memory.
constexpr DWORD kReadPiece = 1 << 20;
// BCryptHashData takes a ULONG count.
constexpr std::size_t kLargestHashPiece = std::size_t{1} << 30;

[[noreturn]] void HashFailed(NTSTATUS status) {
  std::string code(8, '0');
  auto value = static_cast<uint32_t>(status);
  // The digits are filled from the last one back, taking the low four bits each step: a status of
  // 0x80000005 gives "80000005", zeros included.
  for (std::size_t i = code.size(); i-- > 0; value >>= 4) code[i] = "0123456789ABCDEF"[value & 0xF];
  throw Error("The system cannot compute a SHA-256 hash (status 0x" + code + ")");
}

void Check(NTSTATUS status) {
  if (!BCRYPT_SUCCESS(status)) HashFailed(status);
}

}  // namespace

Sha256Hash::Sha256Hash() {
  Check(BCryptOpenAlgorithmProvider(&algorithm_, BCRYPT_SHA256_ALGORITHM, nullptr, 0));
  // With no object buffer given, the system keeps the hash's state itself.
  Check(BCryptCreateHash(algorithm_, &hash_, nullptr, 0, nullptr, 0, 0));
}

Sha256Hash::~Sha256Hash() {
  if (hash_ != nullptr) BCryptDestroyHash(hash_);
  if (algorithm_ != nullptr) BCryptCloseAlgorithmProvider(algorithm_, 0);
}

void Sha256Hash::Add(std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    // Example: a 3 GiB span goes to the system in three calls of 1 GiB each, so every count fits
    // in a ULONG.
    const std::size_t piece = std::min(bytes.size(), kLargestHashPiece);
    // The system takes a non-const pointer here but only reads the input.
    Check(BCryptHashData(hash_, const_cast<PUCHAR>(bytes.data()), static_cast<ULONG>(piece), 0));
    bytes = bytes.subspan(piece);
  }
}

Sha256Digest Sha256Hash::Finish() {
  Sha256Digest digest{};
  Check(BCryptFinishHash(hash_, digest.data(), static_cast<ULONG>(digest.size()), 0));
  return digest;
}

Sha256Digest Sha256OfBytes(std::span<const uint8_t> bytes) {
  Sha256Hash hash;
  hash.Add(bytes);
  return hash.Finish();
}

Sha256Digest Sha256OfFile(const std::wstring& path) {
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) {
    const DWORD code = GetLastError();
    throw Error("Cannot open file \"" + FullPathForMessages(path) + "\". " + SystemErrorText(code), code);
  }
  return Sha256OfOpenFile(file.Get());
}

Sha256Digest Sha256OfOpenFile(HANDLE file) {
  const LARGE_INTEGER start{};
  // Rewinding first makes the hash cover the whole file even when the handle was read before.
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) ThrowLastSystemError();
  std::vector<uint8_t> buffer;
  OutOfMemoryAsError([&] { buffer.resize(kReadPiece); });
  Sha256Hash hash;
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, buffer.data(), kReadPiece, &read, nullptr)) ThrowLastSystemError();
    // On a synchronous handle, a successful read of zero bytes means the end of the file.
    if (read == 0) break;
    hash.Add(std::span(buffer).first(read));
  }
  return hash.Finish();
}

bool SameDigest(const Sha256Digest& digest, std::span<const uint8_t> hash) {
  // The size is compared first, so a short or empty hash never matches and the comparison never
  // reads past its end.
  return hash.size() == digest.size() && std::equal(digest.begin(), digest.end(), hash.begin());
}

}  // namespace sfx
