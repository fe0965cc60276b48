#pragma once
// The source of the installer's built-in cipher record and enciphered default captions:
// the Twofish key, the initial chaining value and the plain caption texts. The generator
// (tools/cipher_gen, run by scripts/gen-captions) writes the installer's constants from these,
// and the tests check that the committed constants still match them.
#include <array>
#include <cstdint>
#include <string_view>

#include "cipher/string_cipher.h"

namespace sfx {

extern const std::array<uint8_t, 32> kCaptionKey;
extern const CipherBlock kCaptionChainingValue;

struct PlainCaption {
  std::string_view Name;     // of the generated constant
  std::string_view Russian;  // CP1251
  std::string_view English;
};

extern const std::array<PlainCaption, 3> kPlainCaptions;  // confirmation, error, folder choice

}  // namespace sfx
