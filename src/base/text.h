#pragma once
// Text rules shared by the whole program. Texts are byte strings in the Windows ANSI code
// page (Russian ones in CP1251); nothing here converts them.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sfx {

// A blank is any character with code 0 to 32.
constexpr bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Removes blanks at both ends.
std::string_view Trim(std::string_view text);

// Folds only the ASCII letters A to Z onto a to z; every other byte stays.
constexpr char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Equal lengths and equal bytes once the ASCII letters are folded; Cyrillic letters and
// every other byte must match exactly.
bool SameTextAscii(std::string_view a, std::string_view b);

// True when Text begins with Prefix under SameTextAscii.
bool StartsWithAscii(std::string_view text, std::string_view prefix);

// Signed decimal, minus sign for negative values, no separators.
std::string IntToStr(int64_t value);

// The first Count bytes of Bytes (all of them when fewer) as lower-case hexadecimal digits.
std::string HexStart(std::span<const uint8_t> bytes, std::size_t count);

}  // namespace sfx
