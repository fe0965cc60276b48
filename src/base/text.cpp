/*
 * Byte-level helpers for ANSI strings: trimming, comparison and prefix tests with only ASCII
 * letters folded, and decimal and hex formatting with no locale.
 */
#include "base/text.h"

#include <algorithm>

#include <charconv>
#include <iterator>

namespace sfx {

std::string_view Trim(std::string_view text) {
  std::size_t begin = 0;
  // For "  ab \t" begin reaches 2 and end 4, giving "ab"; text that is all blanks gives an empty
  // view.
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool StartsWithAscii(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameTextAscii(text.substr(0, prefix.size()), prefix);
}

std::string IntToStr(int64_t value) {
  // to_chars, not to_string: the installer then carries no printf machinery.
  char digits[24];
  auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
  return std::string(digits, end);
}

std::string HexStart(std::span<const uint8_t> bytes, std::size_t count) {
  std::string hex;
  for (const uint8_t byte : bytes.first(std::min(count, bytes.size()))) {
    // High nibble first: byte 0x3A gives "3a".
    hex += "0123456789abcdef"[byte >> 4];
    hex += "0123456789abcdef"[byte & 0xF];
  }
  return hex;
}

}  // namespace sfx
