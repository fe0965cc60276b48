#include "authoring/cipher/twofish_key_schedule.h"

#include <array>
#include <bit>
#include <vector>

#include "base/error.h"

namespace sfx {
namespace {

using Nibbles = std::array<uint8_t, 16>;

// The fixed permutations q0 and q1, each built from four 4-bit tables.
constexpr std::array<Nibbles, 4> kQ0Tables = {{
    {0x8, 0x1, 0x7, 0xD, 0x6, 0xF, 0x3, 0x2, 0x0, 0xB, 0x5, 0x9, 0xE, 0xC, 0xA, 0x4},
    {0xE, 0xC, 0xB, 0x8, 0x1, 0x2, 0x3, 0x5, 0xF, 0x4, 0xA, 0x6, 0x7, 0x0, 0x9, 0xD},
    {0xB, 0xA, 0x5, 0xE, 0x6, 0xD, 0x9, 0x0, 0xC, 0x8, 0xF, 0x3, 0x2, 0x4, 0x7, 0x1},
    {0xD, 0x7, 0xF, 0x4, 0x1, 0x2, 0x6, 0xE, 0x9, 0xB, 0x3, 0x0, 0x8, 0x5, 0xC, 0xA},
}};
constexpr std::array<Nibbles, 4> kQ1Tables = {{
    {0x2, 0x8, 0xB, 0xD, 0xF, 0x7, 0x6, 0xE, 0x3, 0x1, 0x9, 0x4, 0x0, 0xA, 0xC, 0x5},
    {0x1, 0xE, 0x2, 0xB, 0x4, 0xC, 0x3, 0x7, 0x6, 0xD, 0xA, 0x5, 0xF, 0x9, 0x0, 0x8},
    {0x4, 0xC, 0x7, 0x5, 0x1, 0x6, 0x9, 0xA, 0x0, 0xE, 0xD, 0x8, 0x2, 0xB, 0x3, 0xF},
    {0xB, 0x9, 0x5, 0x1, 0xC, 0x3, 0xD, 0xE, 0x6, 0x4, 0x7, 0xF, 0x2, 0x0, 0x8, 0xA},
}};

uint8_t Rotr4(uint8_t x) { return static_cast<uint8_t>(((x >> 1) | (x << 3)) & 0xF); }

uint8_t Q(const std::array<Nibbles, 4>& t, uint8_t x) {
  uint8_t a = x >> 4, b = x & 0xF;
  uint8_t a1 = a ^ b, b1 = static_cast<uint8_t>((a ^ Rotr4(b) ^ (8 * a)) & 0xF);
  uint8_t a2 = t[0][a1], b2 = t[1][b1];
  uint8_t a3 = a2 ^ b2, b3 = static_cast<uint8_t>((a2 ^ Rotr4(b2) ^ (8 * a2)) & 0xF);
  uint8_t a4 = t[2][a3], b4 = t[3][b3];
  return static_cast<uint8_t>(16 * b4 + a4);
}

uint8_t Q0(uint8_t x) { return Q(kQ0Tables, x); }
uint8_t Q1(uint8_t x) { return Q(kQ1Tables, x); }

// Multiplication in GF(2^8) modulo the given polynomial.
uint8_t GfMultiply(uint8_t a, uint8_t b, unsigned polynomial) {
  unsigned product = 0, x = a;
  for (; b != 0; b >>= 1) {
    if (b & 1) product ^= x;
    x <<= 1;
    if (x & 0x100) x ^= polynomial;
  }
  return static_cast<uint8_t>(product);
}

constexpr unsigned kMdsPolynomial = 0x169;  // x^8 + x^6 + x^5 + x^3 + 1
constexpr unsigned kRsPolynomial = 0x14D;   // x^8 + x^6 + x^3 + x^2 + 1

constexpr uint8_t kMds[4][4] = {
    {0x01, 0xEF, 0x5B, 0x5B},
    {0x5B, 0xEF, 0xEF, 0x01},
    {0xEF, 0x5B, 0x01, 0xEF},
    {0xEF, 0x01, 0xEF, 0x5B},
};

constexpr uint8_t kRs[4][8] = {
    {0x01, 0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E},
    {0xA4, 0x56, 0x82, 0xF3, 0x1E, 0xC6, 0x68, 0xE5},
    {0x02, 0xA1, 0xFC, 0xC1, 0x47, 0xAE, 0x3D, 0x19},
    {0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E, 0x03},
};

uint8_t ByteOf(uint32_t word, int i) { return static_cast<uint8_t>(word >> (8 * i)); }

// Column I of the MDS matrix times Y, as a little-endian word.
uint32_t MdsColumn(int i, uint8_t y) {
  uint32_t z = 0;
  for (int row = 0; row < 4; ++row) z |= static_cast<uint32_t>(GfMultiply(kMds[row][i], y, kMdsPolynomial)) << (8 * row);
  return z;
}

// The byte stage of h: byte I of X through the q permutations, mixed with the key words L.
uint8_t KeyedSBox(int i, uint8_t y, std::span<const uint32_t> l) {
  // Whether each stage applies q1 (else q0) to each byte position, in the order the stages run:
  // the one for the fourth key word, the one for the third, then the three that every key has.
  constexpr bool kQ1AtStage[5][4] = {
      {true, false, false, true},
      {true, true, false, false},
      {false, true, false, true},
      {false, false, true, true},
      {true, false, true, false},
  };
  std::size_t k = l.size();
  if (k == 4) y = static_cast<uint8_t>((kQ1AtStage[0][i] ? Q1(y) : Q0(y)) ^ ByteOf(l[3], i));
  if (k >= 3) y = static_cast<uint8_t>((kQ1AtStage[1][i] ? Q1(y) : Q0(y)) ^ ByteOf(l[2], i));
  y = static_cast<uint8_t>((kQ1AtStage[2][i] ? Q1(y) : Q0(y)) ^ ByteOf(l[1], i));
  y = static_cast<uint8_t>((kQ1AtStage[3][i] ? Q1(y) : Q0(y)) ^ ByteOf(l[0], i));
  return kQ1AtStage[4][i] ? Q1(y) : Q0(y);
}

uint32_t H(uint32_t x, std::span<const uint32_t> l) {
  uint32_t z = 0;
  for (int i = 0; i < 4; ++i) z ^= MdsColumn(i, KeyedSBox(i, ByteOf(x, i), l));
  return z;
}

uint32_t RsWord(std::span<const uint8_t> eight) {
  uint32_t s = 0;
  for (int row = 0; row < 4; ++row) {
    uint8_t v = 0;
    for (int c = 0; c < 8; ++c) v ^= GfMultiply(kRs[row][c], eight[c], kRsPolynomial);
    s |= static_cast<uint32_t>(v) << (8 * row);
  }
  return s;
}

}  // namespace

CipherContext ExpandTwofishKey(std::span<const uint8_t> key,
                               std::span<const uint8_t, kCipherBlockSize> chaining_value) {
  if (key.size() != 16 && key.size() != 24 && key.size() != 32) throw Error("Twofish keys are 16, 24 or 32 bytes");
  std::size_t k = key.size() / 8;
  std::vector<uint32_t> even, odd, s(k);
  for (std::size_t i = 0; i < 2 * k; ++i) {
    uint32_t m = static_cast<uint32_t>(key[4 * i]) | static_cast<uint32_t>(key[4 * i + 1]) << 8 |
                 static_cast<uint32_t>(key[4 * i + 2]) << 16 | static_cast<uint32_t>(key[4 * i + 3]) << 24;
    (i % 2 == 0 ? even : odd).push_back(m);
  }
  // The S-box key words are taken in reverse order.
  for (std::size_t i = 0; i < k; ++i) s[k - 1 - i] = RsWord(key.subspan(8 * i, 8));

  CipherContext context;
  context.SetChainingValue(chaining_value);
  constexpr uint32_t kRho = 0x01010101;
  for (uint32_t i = 0; i < kSubKeyCount / 2; ++i) {
    uint32_t a = H(2 * i * kRho, even);
    uint32_t b = std::rotl(H((2 * i + 1) * kRho, odd), 8);
    context.SetSubKey(2 * i, a + b);
    context.SetSubKey(2 * i + 1, std::rotl(a + 2 * b, 9));
  }
  for (int table = 0; table < 4; ++table) {
    for (unsigned b = 0; b < 256; ++b) {
      context.SetKeyTable(table, static_cast<uint8_t>(b), MdsColumn(table, KeyedSBox(table, static_cast<uint8_t>(b), s)));
    }
  }
  return context;
}

}  // namespace sfx
