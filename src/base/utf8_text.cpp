/*
 * Converts between wide text and UTF-8 one code point at a time. Utf8 joins surrogate pairs and
 * encodes each code point; WideFromUtf8 decodes with DecodeAt and writes each code point as one or
 * two wide characters, depending on the width of wchar_t. Both directions replace bad input with
 * U+FFFD instead of failing.
 */
#include "base/utf8_text.h"

#include <cstdint>

namespace sfx {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendWide(std::wstring& out, char32_t c) {
  // With a 16-bit wchar_t, U+1F600 becomes 0xD83D 0xDE00.
  if (c >= 0x10000 && sizeof(wchar_t) == 2) {
    c -= 0x10000;
    out += static_cast<wchar_t>(0xD800 + (c >> 10));
    out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
  } else {
    out += static_cast<wchar_t>(c);
  }
}

// The character of the UTF-8 sequence at Text[At], moving At past it; U+FFFD for a byte that
// starts no valid sequence (overlong forms and surrogates included), moving past that byte only.
char32_t DecodeAt(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t k) { return static_cast<uint8_t>(text[at + k]); };
  const uint8_t lead = byte(0);
  std::size_t length = 0;
  char32_t c = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  // 0xC0 and 0xC1 could start only overlong forms, and 0xF5 and above would exceed U+10FFFF, so
  // they keep length 0.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07;
  }
  // A sequence cut off by the end of the text gives U+FFFD for its lead byte; each continuation
  // byte after it then gives U+FFFD in turn.
  if (length == 0 || at + length > text.size()) {
    ++at;
    return kReplacement;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) {
      ++at;
      return kReplacement;
    }
    c = (c << 6) | (byte(k) & 0x3F);
  }
  // The smallest code point each length may encode: 0xE0 0x80 0x80 decodes to 0 and is refused as
  // overlong.
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[length] || c > 0x10FFFF || IsHighSurrogate(c) || IsLowSurrogate(c)) {
    ++at;
    return kReplacement;
  }
  at += length;
  return c;
}

}  // namespace

std::string Utf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = static_cast<char32_t>(text[i]);
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(static_cast<char32_t>(text[i + 1]))) {
      // For 0xD83D 0xDE00: 0x10000 + (0x3D << 10) + 0x200 = U+1F600; ++i consumes the low half.
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[++i]) - 0xDC00);
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c) || c > 0x10FFFF) {
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::wstring WideFromUtf8(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) AppendWide(out, DecodeAt(text, at));
  return out;
}

}  // namespace sfx
