/*
 * Runs Twofish over an expanded key stored as raw little-endian bytes, and uses it to decipher
 * interface texts. CipherContext's accessors reach sub-keys, key tables and the chaining value at
 * fixed offsets, and G combines the four tables into the round function. DecryptCBC deciphers full
 * blocks with DecryptBlock, advancing the chaining value, then covers any tail with EncryptBlock.
 * DecodeGuiString works on a copy of the built-in context, so that shared context never changes.
 */
#include "cipher/string_cipher.h"

#include <algorithm>
#include <bit>

namespace sfx {
namespace {

uint32_t LoadWord(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void StoreWord(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
  p[2] = static_cast<uint8_t>(value >> 16);
  p[3] = static_cast<uint8_t>(value >> 24);
}

std::size_t KeyTableOffset(int table, uint8_t b) {
  std::size_t base = table < 2 ? kKeyTables01Offset : kKeyTables23Offset;
  // Tables 0 and 1 share one region, as do 2 and 3, interleaved at 8 bytes per b: table 1 with b =
  // 3 sits at 212 + 24 + 4 = 240.
  return base + 8 * std::size_t{b} + 4 * static_cast<std::size_t>(table & 1);
}

uint32_t G(const CipherContext& context, uint32_t x) {
  return context.KeyTable(0, static_cast<uint8_t>(x)) ^ context.KeyTable(1, static_cast<uint8_t>(x >> 8)) ^
         context.KeyTable(2, static_cast<uint8_t>(x >> 16)) ^ context.KeyTable(3, static_cast<uint8_t>(x >> 24));
}

// The compiler may drop a plain fill of a block that is never read again.
void Wipe(CipherBlock& block) {
  volatile uint8_t* p = block.data();
  for (std::size_t i = 0; i < block.size(); ++i) p[i] = 0xFF;
}

}  // namespace

uint32_t CipherContext::SubKey(std::size_t index) const { return LoadWord(&Bytes[kSubKeysOffset + 4 * index]); }

uint32_t CipherContext::KeyTable(int table, uint8_t b) const { return LoadWord(&Bytes[KeyTableOffset(table, b)]); }

CipherBlock CipherContext::ChainingValue() const {
  CipherBlock value;
  std::copy_n(&Bytes[kChainingValueOffset], kCipherBlockSize, value.begin());
  return value;
}

void CipherContext::SetSubKey(std::size_t index, uint32_t value) { StoreWord(&Bytes[kSubKeysOffset + 4 * index], value); }

void CipherContext::SetKeyTable(int table, uint8_t b, uint32_t value) {
  StoreWord(&Bytes[KeyTableOffset(table, b)], value);
}

void CipherContext::SetChainingValue(std::span<const uint8_t, kCipherBlockSize> value) {
  std::copy(value.begin(), value.end(), &Bytes[kChainingValueOffset]);
}

CipherBlock EncryptBlock(const CipherContext& context, std::span<const uint8_t, kCipherBlockSize> input) {
  uint32_t r[4];
  for (int i = 0; i < 4; ++i) r[i] = LoadWord(&input[4 * i]) ^ context.SubKey(i);
  for (int round = 0; round < 16; ++round) {
    uint32_t u0 = G(context, r[0]);
    uint32_t u1 = G(context, std::rotl(r[1], 8));
    // The pseudo-Hadamard mix of u0 and u1, mod 2^32, plus the round's sub-keys: round 0 uses K8
    // and K9, round 15 uses K38 and K39.
    uint32_t f0 = u0 + u1 + context.SubKey(2 * round + 8);
    uint32_t f1 = u0 + 2 * u1 + context.SubKey(2 * round + 9);
    // r2 is XOR-ed before its right rotation, while r3 is rotated left before its XOR; decryption
    // reverses both orders.
    r[2] = std::rotr(r[2] ^ f0, 1);
    r[3] = std::rotl(r[3], 1) ^ f1;
    if (round != 15) {
      std::swap(r[0], r[2]);
      std::swap(r[1], r[3]);
    }
  }
  // Without the exchange after the last round the words leave in their own order, which is
  // the published cipher's output (and what its known-answer values check).
  CipherBlock output;
  for (int i = 0; i < 4; ++i) StoreWord(&output[4 * i], r[i] ^ context.SubKey(4 + i));
  return output;
}

CipherBlock DecryptBlock(const CipherContext& context, std::span<const uint8_t, kCipherBlockSize> input) {
  // Undo the output whitening, then run the rounds backwards.
  uint32_t r[4];
  for (int i = 0; i < 4; ++i) r[i] = LoadWord(&input[4 * i]) ^ context.SubKey(4 + i);
  // Each step first undoes the swap that followed that encryption round, then recomputes f0 and f1
  // from r0 and r1, which the round left unchanged.
  for (int round = 15; round >= 0; --round) {
    if (round != 15) {
      std::swap(r[0], r[2]);
      std::swap(r[1], r[3]);
    }
    uint32_t u0 = G(context, r[0]);
    uint32_t u1 = G(context, std::rotl(r[1], 8));
    uint32_t f0 = u0 + u1 + context.SubKey(2 * round + 8);
    uint32_t f1 = u0 + 2 * u1 + context.SubKey(2 * round + 9);
    // rotl undoes the right rotation and the XOR then restores r2; r3 is XOR-ed first and then
    // rotated right.
    r[2] = std::rotl(r[2], 1) ^ f0;
    r[3] = std::rotr(r[3] ^ f1, 1);
  }
  CipherBlock output;
  for (int i = 0; i < 4; ++i) StoreWord(&output[4 * i], r[i] ^ context.SubKey(i));
  return output;
}

void DecryptCBC(CipherContext& context, std::span<uint8_t> data) {
  std::size_t full_blocks = data.size() / kCipherBlockSize;
  std::size_t tail = data.size() % kCipherBlockSize;
  CipherBlock saved;
  for (std::size_t i = 0; i < full_blocks; ++i) {
    std::span<uint8_t, kCipherBlockSize> block = data.subspan(i * kCipherBlockSize).first<kCipherBlockSize>();
    // The ciphertext is kept before it is overwritten in place, because it becomes the next
    // chaining value.
    std::copy(block.begin(), block.end(), saved.begin());
    CipherBlock plain = DecryptBlock(context, saved);
    CipherBlock chaining = context.ChainingValue();
    for (std::size_t k = 0; k < kCipherBlockSize; ++k) block[k] = plain[k] ^ chaining[k];
    context.SetChainingValue(saved);
  }
  if (tail > 0) {
    // A 20-byte text has one CBC block, and its last 4 bytes are XOR-ed with the encryption of the
    // chaining value at this point.
    saved = EncryptBlock(context, context.ChainingValue());
    std::span<uint8_t> rest = data.subspan(full_blocks * kCipherBlockSize);
    for (std::size_t k = 0; k < tail; ++k) rest[k] ^= saved[k];
  }
  // saved last held a ciphertext block or key-stream bytes.
  Wipe(saved);
}

std::string DecodeGuiString(std::string_view text) {
  std::string plain(text);
  // A copy, because DecryptCBC advances the chaining value it holds.
  CipherContext working = StringCipherContext;
  DecryptCBC(working, std::span(reinterpret_cast<uint8_t*>(plain.data()), plain.size()));
  return plain;
}

}  // namespace sfx
