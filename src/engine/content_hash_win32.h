#pragma once
// SHA-256 content hashes, computed by the system's cryptography (CNG, bcrypt.dll): the
// installer carries no hashing code of its own.
#include <windows.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace sfx {

using Sha256Digest = std::array<uint8_t, 32>;

// A hash computed piece by piece. Failures of the system's hash raise "The system cannot
// compute a SHA-256 hash (status 0x...)".
class Sha256Hash {
 public:
  Sha256Hash();
  ~Sha256Hash();
  Sha256Hash(const Sha256Hash&) = delete;
  Sha256Hash& operator=(const Sha256Hash&) = delete;

  void Add(std::span<const uint8_t> bytes);
  // The digest of everything added; the hash takes no more afterwards.
  Sha256Digest Finish();

 private:
  void* algorithm_ = nullptr;  // the system's handles
  void* hash_ = nullptr;
};

Sha256Digest Sha256OfBytes(std::span<const uint8_t> bytes);

// The hash of the file at Path, read from its start to its end in pieces. A file that cannot
// be opened raises "Cannot open file "<full path>". <reason>"; a failed read the system's error.
Sha256Digest Sha256OfFile(const std::wstring& path);

// The hash of an open file (opened for reading), from its start to its end.
Sha256Digest Sha256OfOpenFile(HANDLE file);

// True when Hash, 32 bytes, is Digest.
bool SameDigest(const Sha256Digest& digest, std::span<const uint8_t> hash);

}  // namespace sfx
