#pragma once
// The Twofish key schedule, which the installer never runs: it expands a key into the
// installer's cipher record, for the generator of the built-in key material and for tests.
#include <cstdint>
#include <span>

#include "cipher/string_cipher.h"

namespace sfx {

// Key: 16, 24 or 32 bytes (other sizes throw sfx::Error). The record's unused ranges are zero.
CipherContext ExpandTwofishKey(std::span<const uint8_t> key,
                               std::span<const uint8_t, kCipherBlockSize> chaining_value);

}  // namespace sfx
