#pragma once
// The decoder of the interface texts that the program stores enciphered: Twofish (128-bit
// block, 16 rounds) in CBC mode, with a tail rule that keeps every text at its own length.
// The key is held already expanded, so no key schedule runs in the installer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sfx {

// The expanded key as one record of 1077 little-endian 32-bit words:
//
//   offset  size  content
//        0    16  unused
//       16    16  initial CBC chaining value
//       32     4  unused
//       36   160  sub-keys K0..K39, in order (K0..K3 whiten the input of encryption, K4..K7
//                 its output, round r uses K(2r+8) and K(2r+9))
//      196    16  unused
//      212  2048  T0[b] at 212 + 8b, T1[b] at 216 + 8b
//     2260  2048  T2[b] at 2260 + 8b, T3[b] at 2264 + 8b
//
// T_i[b] is column i of the MDS matrix times the key-dependent S-box i of b, so the round
// function g(X) = T0[X & 0xFF] ^ T1[(X >> 8) & 0xFF] ^ T2[(X >> 16) & 0xFF] ^ T3[X >> 24].
// The unused ranges may hold anything.
inline constexpr std::size_t kCipherContextSize = 4308;
inline constexpr std::size_t kChainingValueOffset = 16;
inline constexpr std::size_t kSubKeysOffset = 36;
inline constexpr std::size_t kSubKeyCount = 40;
inline constexpr std::size_t kKeyTables01Offset = 212;
inline constexpr std::size_t kKeyTables23Offset = 2260;
inline constexpr std::size_t kCipherBlockSize = 16;

using CipherBlock = std::array<uint8_t, kCipherBlockSize>;

struct CipherContext {
  std::array<uint8_t, kCipherContextSize> Bytes{};

  uint32_t SubKey(std::size_t index) const;        // K0..K39
  uint32_t KeyTable(int table, uint8_t b) const;   // T0..T3
  CipherBlock ChainingValue() const;

  void SetSubKey(std::size_t index, uint32_t value);
  void SetKeyTable(int table, uint8_t b, uint32_t value);
  void SetChainingValue(std::span<const uint8_t, kCipherBlockSize> value);
};

// The program's built-in key material (a file of its own, generated).
extern const CipherContext StringCipherContext;

CipherBlock EncryptBlock(const CipherContext& context, std::span<const uint8_t, kCipherBlockSize> input);
CipherBlock DecryptBlock(const CipherContext& context, std::span<const uint8_t, kCipherBlockSize> input);

// Deciphers Data in place. Context is a working copy: its chaining value advances with every
// full block. A tail of 1 to 15 bytes is XOR-ed with EncryptBlock of the chaining value at
// that point, which is not advanced.
void DecryptCBC(CipherContext& context, std::span<uint8_t> data);

// The plain text of an enciphered interface text, of the same length. Every call starts from
// the built-in chaining value.
std::string DecodeGuiString(std::string_view text);

}  // namespace sfx
