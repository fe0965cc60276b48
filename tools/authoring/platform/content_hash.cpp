/*
 * Turns bytes into lower-case hexadecimal text, and turns text back into bytes only when it is
 * exactly the 32 bytes of a SHA-256 digest.
 */
#include "authoring/platform/content_hash.h"

namespace sfx {
namespace {

constexpr std::size_t kSha256Size = 32;

// The value of one hexadecimal digit in either case, or -1 for any other character.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string HexText(std::span<const uint8_t> bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t byte : bytes) {
    // The high nibble comes first: byte 0xAB gives 'a' then 'b'.
    text.push_back("0123456789abcdef"[byte >> 4]);
    text.push_back("0123456789abcdef"[byte & 0xF]);
  }
  return text;
}

std::optional<std::vector<uint8_t>> ParseSha256Text(std::string_view text) {
  // Any length but 64 is refused before any digit is read.
  if (text.size() != kSha256Size * 2) return std::nullopt;
  std::vector<uint8_t> bytes(kSha256Size);
  for (std::size_t i = 0; i < kSha256Size; ++i) {
    const int high = DigitValue(text[2 * i]);
    const int low = DigitValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[i] = static_cast<uint8_t>(high * 16 + low);
  }
  return bytes;
}

}  // namespace sfx
