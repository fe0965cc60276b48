#pragma once
// Russian texts are CP1251 byte strings at run time but are written readably in UTF-8 in
// the sources: "Ошибка"_cp1251 is converted while compiling, so no compiler charset option
// is needed and every compiler (gcc, MinGW, clang) gives the same bytes. A character that
// CP1251 cannot hold is a compile error.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace sfx {
namespace cp1251_detail {

template <std::size_t N>
struct Utf8Literal {
  char text[N]{};
  consteval Utf8Literal(const char (&source)[N]) { std::copy_n(source, N, text); }
  static constexpr std::size_t length = N - 1;  // without the terminator
};

// Decodes one UTF-8 sequence at Text[I]; sets Width to its length in bytes.
consteval unsigned DecodeAt(const char* text, std::size_t i, std::size_t& width) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(text[i + k])); };
  unsigned b0 = byte(0);
  if (b0 < 0x80) { width = 1; return b0; }
  if ((b0 & 0xE0) == 0xC0) { width = 2; return ((b0 & 0x1F) << 6) | (byte(1) & 0x3F); }
  if ((b0 & 0xF0) == 0xE0) {
    width = 3;
    return ((b0 & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
  }
  throw "unsupported UTF-8 sequence";
}

consteval char ToCp1251(unsigned code) {
  if (code < 0x80) return static_cast<char>(code);
  if (code >= 0x0410 && code <= 0x044F) return static_cast<char>(0xC0 + (code - 0x0410));
  switch (code) {
    case 0x0401: return static_cast<char>(0xA8);  // Ё
    case 0x0451: return static_cast<char>(0xB8);  // ё
    case 0x00A0: return static_cast<char>(0xA0);  // no-break space
    case 0x00AB: return static_cast<char>(0xAB);  // «
    case 0x00BB: return static_cast<char>(0xBB);  // »
    case 0x2013: return static_cast<char>(0x96);  // –
    case 0x2014: return static_cast<char>(0x97);  // —
    case 0x2026: return static_cast<char>(0x85);  // …
    case 0x2116: return static_cast<char>(0xB9);  // №
    case 0x00A9: return static_cast<char>(0xA9);  // ©
    default: throw "character not in CP1251";
  }
}

template <Utf8Literal S>
consteval std::size_t EncodedLength() {
  std::size_t count = 0;
  for (std::size_t i = 0; i < S.length;) {
    std::size_t width = 0;
    DecodeAt(S.text, i, width);
    i += width;
    ++count;
  }
  return count;
}

template <Utf8Literal S>
consteval auto Encode() {
  std::array<char, EncodedLength<S>() + 1> out{};
  std::size_t o = 0;
  for (std::size_t i = 0; i < S.length;) {
    std::size_t width = 0;
    out[o++] = ToCp1251(DecodeAt(S.text, i, width));
    i += width;
  }
  return out;
}

template <Utf8Literal S>
inline constexpr auto kEncoded = Encode<S>();

}  // namespace cp1251_detail

template <cp1251_detail::Utf8Literal S>
constexpr std::string_view operator""_cp1251() {
  const auto& encoded = cp1251_detail::kEncoded<S>;
  return std::string_view(encoded.data(), encoded.size() - 1);
}

}  // namespace sfx
