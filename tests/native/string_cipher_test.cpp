/*
 * Checks the string cipher that hides built-in captions: the byte layout of a cipher context, a
 * Twofish key expansion against known answers, and DecodeGuiString, which returns text of the same
 * length it was given. Whole 16-byte blocks are decrypted in CBC order from the context's chaining
 * value. A tail shorter than a block is XORed with the encryption of the last whole ciphertext
 * block, or of the chaining value when there is no whole block. Decoding runs on a copy of the
 * context, so earlier calls never change later results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/cipher/caption_key_material.h"
#include "authoring/cipher/string_encipher.h"
#include "authoring/cipher/twofish_key_schedule.h"
#include "base/error.h"
#include "cipher/string_cipher.h"
#include "ui/default_captions.h"

namespace sfx {
namespace {

std::vector<uint8_t> FromHex(std::string_view hex) {
  std::vector<uint8_t> bytes;
  // Reads two hex digits at a time; a trailing odd digit is dropped.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoul(std::string(hex.substr(i, 2)), nullptr, 16)));
  return bytes;
}

CipherBlock Block(std::span<const uint8_t> bytes) {
  CipherBlock block{};
  // Always copies a full block, so the input must hold at least kCipherBlockSize bytes.
  std::copy_n(bytes.begin(), kCipherBlockSize, block.begin());
  return block;
}

// The chaining value handed to key expansion in the known-answer checks, where it plays no part in
// a single-block encryption.
constexpr CipherBlock kZeroBlock{};

std::span<const uint8_t> Bytes(std::string_view text) {
  // A view over the string's own bytes, valid only while that string lives.
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A text of Length bytes that covers every byte value, NUL included.
std::string SampleText(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<char>(i * 37 + 11));
  return text;
}

TEST(StringCipherContext, WordsSitAtTheirOffsetsLittleEndian) {
  CipherContext context;
  // Sub keys are 32-bit words starting at byte 36, so sub key 39 ends at byte 195.
  context.SetSubKey(0, 0x04030201);
  context.SetSubKey(39, 0xA1B2C3D4);
  // The four key tables hold 8-byte steps: tables 0 and 1 pair up from byte 212, and tables 2 and
  // 3 from byte 2260, which is 212 + 8 * 256.
  context.SetKeyTable(0, 0, 0x11111111);
  context.SetKeyTable(1, 255, 0x22222222);
  context.SetKeyTable(2, 1, 0x33333333);
  // The second byte of table 3's last entry is 0x33, which shows that each word is stored low byte
  // first.
  context.SetKeyTable(3, 255, 0x44443344);
  struct Expected {
    std::size_t offset;
    uint8_t byte;
  };
  for (auto [offset, byte] : {Expected{36, 0x01}, Expected{39, 0x04}, Expected{36 + 4 * 39, 0xD4},
                              Expected{195, 0xA1}, Expected{212, 0x11}, Expected{216 + 8 * 255, 0x22},
                              Expected{2260 + 8, 0x33}, Expected{2264 + 8 * 255, 0x44},
                              Expected{2264 + 8 * 255 + 1, 0x33}}) {
    EXPECT_EQ(context.Bytes[offset], byte) << "offset " << offset;
  }
  // 2260 + 8 * 256 = 4308, so the context ends right after the last pair of tables.
  EXPECT_EQ(context.Bytes.size(), 4308u);
}

struct KnownAnswer {
  const char* key;
  const char* plain;
  const char* cipher;
};

// The published single-block values, and the last step of the published iterated tables
// (49 steps in which the next key is the last plain text followed by the start of the last
// key, and the next plain text is the last cipher text).
TEST(Twofish, MatchesThePublishedKnownAnswers) {
  const KnownAnswer single[] = {
      {"00000000000000000000000000000000", "00000000000000000000000000000000", "9F589F5CF6122C32B6BFEC2F2AE8C35A"},
      {"0123456789ABCDEFFEDCBA98765432100011223344556677", "00000000000000000000000000000000",
       "CFD1D2E5A9BE9CDF501F13B892BD2248"},
      {"0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF", "00000000000000000000000000000000",
       "37527BE0052334B89F0CFCCAE87CFA20"},
  };
  for (const auto& kat : single) {
    SCOPED_TRACE(kat.key);
    // Each key is expanded on its own, so no state carries over between cases.
    CipherContext context = ExpandTwofishKey(FromHex(kat.key), kZeroBlock);
    EXPECT_EQ(EncryptBlock(context, Block(FromHex(kat.plain))), Block(FromHex(kat.cipher)));
    EXPECT_EQ(DecryptBlock(context, Block(FromHex(kat.cipher))), Block(FromHex(kat.plain)));
  }

  struct Iterated {
    std::size_t key_size;
    const char* last_cipher;
  };
  for (auto [key_size, last_cipher] : {Iterated{16, "5D9D4EEFFA9151575524F115815A12E0"},
                                       Iterated{24, "E75449212BEEF9F4A390BD860A640941"},
                                       Iterated{32, "37FE26FF1CF66175F5DDF4C33B97A205"}}) {
    SCOPED_TRACE(key_size);
    std::vector<uint8_t> key(key_size, 0);
    CipherBlock plain{}, cipher{};
    for (int step = 1; step <= 49; ++step) {
      CipherContext context = ExpandTwofishKey(key, kZeroBlock);
      cipher = EncryptBlock(context, plain);
      // Decrypting at each step shows that the two directions agree for every key in the chain,
      // not just the last.
      ASSERT_EQ(DecryptBlock(context, cipher), plain) << "step " << step;
      std::vector<uint8_t> next(plain.begin(), plain.end());
      next.insert(next.end(), key.begin(), key.end());
      // A 16-byte key ends up as the last plain text alone, while a 24-byte key keeps the first 8
      // bytes of the old key after the 16 plain bytes.
      next.resize(key_size);
      key = next;
      plain = cipher;
    }
    EXPECT_EQ(cipher, Block(FromHex(last_cipher)));
  }
}

TEST(Twofish, KeysOfOtherSizesAreRefused) {
  // 20 bytes is none of the sizes 16, 24 or 32 that the known answers use.
  EXPECT_THROW(ExpandTwofishKey(std::vector<uint8_t>(20), kZeroBlock), Error);
}

TEST(DecodeGuiString, RestoresEveryEncipheredLengthFrom0To64) {
  for (std::size_t length = 0; length <= 64; ++length) {
    std::string plain = SampleText(length);
    std::string enciphered = EncipherGuiString(StringCipherContext, plain);
    ASSERT_EQ(enciphered.size(), length);
    if (length > 0) {
      // Length 0 is skipped because an empty text equals its encipherment.
      EXPECT_NE(enciphered, plain) << length;
    }
    EXPECT_EQ(DecodeGuiString(enciphered), plain) << length;
  }
}

TEST(DecodeGuiString, ShortTextIsXoredWithTheEncryptedChainingValue) {
  // With no whole block to chain from, the pad is the encrypted chaining value of the built-in
  // context.
  CipherBlock pad = EncryptBlock(StringCipherContext, StringCipherContext.ChainingValue());
  for (std::size_t length = 1; length <= 15; ++length) {
    std::string text = SampleText(length);
    std::string decoded = DecodeGuiString(text);
    ASSERT_EQ(decoded.size(), length);
    for (std::size_t i = 0; i < length; ++i) {
      EXPECT_EQ(static_cast<uint8_t>(decoded[i]), static_cast<uint8_t>(text[i]) ^ pad[i]) << length << "/" << i;
    }
  }
}

TEST(DecodeGuiString, SixteenBytesAreOneBlockAndSeventeenAddATailFromThatBlock) {
  CipherBlock chaining = StringCipherContext.ChainingValue();
  std::string text = SampleText(17);
  CipherBlock first = Block(Bytes(text));
  // This is CBC for the first block: the decrypted block is XORed with the chaining value.
  CipherBlock expected_block = DecryptBlock(StringCipherContext, first);
  for (std::size_t i = 0; i < kCipherBlockSize; ++i) expected_block[i] ^= chaining[i];

  EXPECT_EQ(Block(Bytes(DecodeGuiString(text.substr(0, 16)))), expected_block);
  std::string decoded = DecodeGuiString(text);
  ASSERT_EQ(decoded.size(), 17u);
  EXPECT_EQ(Block(Bytes(decoded)), expected_block);
  // The seventeenth byte is padded from the first ciphertext block, not from the chaining value.
  uint8_t tail_pad = EncryptBlock(StringCipherContext, first)[0];
  EXPECT_EQ(static_cast<uint8_t>(decoded[16]), static_cast<uint8_t>(text[16]) ^ tail_pad);
}

TEST(DecryptCBC, AdvancesTheWorkingChainingValueByFullBlocksOnly) {
  std::string text = SampleText(40);
  CipherContext working = StringCipherContext;
  std::vector<uint8_t> data(text.begin(), text.end());
  DecryptCBC(working, data);
  // 40 bytes hold two whole blocks, so the chaining value becomes ciphertext bytes 16 to 31, and
  // the last 8 bytes leave it alone.
  EXPECT_EQ(working.ChainingValue(), Block(Bytes(text).subspan(16)));
  // DecryptCBC ran on a copy, so the shared record must still hold its built-in chaining value.
  EXPECT_EQ(StringCipherContext.ChainingValue(), kCaptionChainingValue) << "the built-in record must not change";
}

TEST(DecodeGuiString, GivesTheSameTextEveryTimeWhateverWasDecodedBefore) {
  std::string text = SampleText(37);
  std::string first = DecodeGuiString(text);
  DecodeGuiString(SampleText(50));
  DecodeGuiString(SampleText(3));
  EXPECT_EQ(DecodeGuiString(text), first);
  // The input must also come back unchanged.
  EXPECT_EQ(text, SampleText(37));
}

TEST(DecodeGuiString, EmptyTextStaysEmpty) { EXPECT_EQ(DecodeGuiString(""), ""); }

// The committed constants must stay in step with the key material and plain texts that the
// generator writes them from (scripts/gen-captions).
TEST(BuiltInCipherRecord, MatchesTheKeyMaterial) {
  CipherContext expanded = ExpandTwofishKey(kCaptionKey, kCaptionChainingValue);
  EXPECT_EQ(StringCipherContext.ChainingValue(), kCaptionChainingValue);
  for (std::size_t i = 0; i < kSubKeyCount; ++i) EXPECT_EQ(StringCipherContext.SubKey(i), expanded.SubKey(i)) << i;
  for (int table = 0; table < 4; ++table) {
    for (unsigned b = 0; b < 256; ++b) {
      // ASSERT stops at the first entry that differs, rather than reporting up to 1024 failures.
      ASSERT_EQ(StringCipherContext.KeyTable(table, static_cast<uint8_t>(b)), expanded.KeyTable(table, static_cast<uint8_t>(b)))
          << "T" << table << "[" << b << "]";
    }
  }
}

TEST(BuiltInCipherRecord, DefaultCaptionsDecodeToTheirPlainTexts) {
  // Must follow the same order as kPlainCaptions, since index i pairs each enciphered caption with
  // its plain text.
  const EncipheredTextPair* pairs[] = {&kConfirmCaption, &kErrorCaption, &kFolderCaption};
  for (std::size_t i = 0; i < kPlainCaptions.size(); ++i) {
    SCOPED_TRACE(kPlainCaptions[i].Name);
    // Shows that the English caption is stored enciphered and not as plain text.
    EXPECT_NE(pairs[i]->English, kPlainCaptions[i].English);
    EXPECT_EQ(DecodeGuiString(pairs[i]->Russian), kPlainCaptions[i].Russian);
    EXPECT_EQ(DecodeGuiString(pairs[i]->English), kPlainCaptions[i].English);
  }
}

}  // namespace
}  // namespace sfx
