#pragma once
// Data to append after a PE image in the overlay tests: bytes in which no run of a few dozen
// recurs (so a doubled overlay shows), and an archive followed by a certificate table.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace sfx {

inline std::vector<uint8_t> PatternBytes(std::size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  uint32_t state = seed;
  for (auto& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<uint8_t>(state >> 16);
  }
  return bytes;
}

// How often Part occurs in Bytes.
inline std::size_t Occurrences(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& part) {
  std::size_t count = 0;
  for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), part.begin(), part.end())) != bytes.end(); ++at) {
    ++count;
  }
  return count;
}

// An archive of 1003 bytes, padding to the next 8-byte boundary (of a file whose overlay
// starts on one), then a certificate table of 48 bytes: WIN_CERTIFICATE (length, revision
// 2.0, type PKCS#7) and a blob that stands for the signature.
inline constexpr uint32_t kTableInOverlay = 1008;
inline constexpr uint32_t kTableSize = 48;

inline std::vector<uint8_t> CertificateTable() {
  std::vector<uint8_t> table = {kTableSize, 0, 0, 0, 0x00, 0x02, 0x02, 0x00};
  const auto blob = PatternBytes(kTableSize - table.size(), 0x90);
  table.insert(table.end(), blob.begin(), blob.end());
  return table;
}

inline std::vector<uint8_t> SignedOverlay() {
  std::vector<uint8_t> overlay(kTableInOverlay, 0);
  const auto archive = PatternBytes(1003, 0x31);
  std::copy(archive.begin(), archive.end(), overlay.begin());
  const auto table = CertificateTable();
  overlay.insert(overlay.end(), table.begin(), table.end());
  return overlay;
}

}  // namespace sfx
