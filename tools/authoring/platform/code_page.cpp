/*
 * Converts text between UTF-8 and code pages 1251 and 1252, between UTF-8 and UTF-16, and makes
 * UTF-8 fit to show. Each code page is a 128-entry table of the characters of its upper bytes,
 * built at compile time. Bytes below 0x80 pass through unchanged in both directions. Encoding
 * decodes one UTF-8 character at a time and searches the table for it. Decoding looks each upper
 * byte up directly. All UTF-8 reading goes through one decoder that rejects overlong forms,
 * surrogates and values past U+10FFFF, so every converter agrees on which text is valid.
 */
#include "authoring/platform/code_page.h"

#include <array>
#include <cstdio>
#include <optional>

#include "base/error.h"

namespace sfx {
namespace {

// The characters of the bytes 0x80 to 0xFF; 0 marks a byte the code page leaves undefined.
// Bytes below 0x80 are ASCII in both.
using HighHalf = std::array<char16_t, 128>;

// Entries 0 to 31 (bytes 0x80 to 0x9F) come from the list below, zeros included. Entries 32 to 127
// equal their own byte, so byte 0xE9 holds U+00E9.
constexpr HighHalf MakeWestern() {
  HighHalf table{};
  constexpr char16_t k80To9F[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  for (int i = 0; i < 32; ++i) table[i] = k80To9F[i];
  // 0xA0 to 0xFF are Latin-1.
  for (int i = 32; i < 128; ++i) table[i] = static_cast<char16_t>(0x80 + i);
  return table;
}

// Entries 0 to 63 (bytes 0x80 to 0xBF) come from the list. Entries 64 to 127 count up from U+0410,
// so byte 0xC0 gives U+0410 and byte 0xFF gives U+044F.
constexpr HighHalf MakeCyrillic() {
  HighHalf table{};
  constexpr char16_t k80ToBF[64] = {
      0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
      0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0,      0x2122,
      0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
      0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
      0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};
  for (int i = 0; i < 64; ++i) table[i] = k80ToBF[i];
  // 0xC0 to 0xFF are А to я in alphabetical order.
  for (int i = 64; i < 128; ++i) table[i] = static_cast<char16_t>(0x0410 + (i - 64));
  return table;
}

// Built once at compile time; TableOf hands out references to these, which stay valid for the
// whole run.
constexpr HighHalf kWestern = MakeWestern();
constexpr HighHalf kCyrillic = MakeCyrillic();

// Any code page but the two named constants is an Error, raised before any text is looked at, so
// even an empty text fails for it.
const HighHalf& TableOf(uint32_t code_page) {
  if (code_page == kCodePageCyrillic) return kCyrillic;
  if (code_page == kCodePageWestern) return kWestern;
  throw Error("code page " + std::to_string(code_page) + " is not supported");
}

[[noreturn]] void FailInvalid() { throw Error("the text is not valid UTF-8"); }

// Decodes the UTF-8 sequence at Text[Pos] and moves Pos past it; nothing, and Pos where it was,
// when no character starts there.
std::optional<char32_t> TryNextCodePoint(std::string_view text, std::size_t& pos) {
  // Reads the K-th byte of the sequence as unsigned. Callers keep Pos below the text's size, and
  // the length check below guards every later byte.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[pos + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t width = 0;
  char32_t code = 0;
  // The lead byte's high bits give the width, and its low bits give the first bits of the code:
  // 0xC3 is 110xxxxx, so width 2 and bits 0x03. A continuation byte or a lead of 0xF8 and above
  // falls to the last branch.
  if ((lead & 0xE0) == 0xC0) {
    width = 2;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    width = 3;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    width = 4;
    code = lead & 0x07;
  } else {
    return std::nullopt;
  }
  // Pos is below the size here, so the subtraction cannot wrap; a sequence cut off by the end of
  // the text is not a character.
  if (width > text.size() - pos) return std::nullopt;
  for (std::size_t k = 1; k < width; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits: 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
    code = (code << 6) | (byte(k) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  // kSmallest holds, by width, the least code that needs that many bytes, so 0xC0 0x80 (code 0,
  // below 0x80) is refused. Pos moves only after every check passes.
  if (code < kSmallest[width] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return std::nullopt;
  pos += width;
  return code;
}

// The throwing form used by the converters; ShownUtf8 calls TryNextCodePoint itself so that it can
// replace bad bytes instead.
char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
  const std::optional<char32_t> code = TryNextCodePoint(text, pos);
  if (!code) FailInvalid();
  return *code;
}

// Chooses one to four bytes by the code's value; U+00E9 is below 0x800, so it gives 0xC3 0xA9.
// Callers pass no code above U+10FFFF.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// The byte of Code in Table (0x80 to 0xFF), or 0 when the code page has none.
unsigned char ByteOf(const HighHalf& table, char32_t code) {
  // A linear search over the 128 entries. The zeros of undefined bytes never match, because only
  // codes of 0x80 and above are looked up, so a result of 0 always means no byte.
  std::size_t index = 0;
  while (index < table.size() && table[index] != code) ++index;
  // In the Western table, index 0x69 holds U+00E9, which gives byte 0x80 + 0x69 = 0xE9.
  return index == table.size() ? 0 : static_cast<unsigned char>(0x80 + index);
}

}  // namespace

std::string EncodeToCodePage(std::string_view utf8, uint32_t code_page) {
  const HighHalf& table = TableOf(code_page);
  std::string out;
  out.reserve(utf8.size());
  // NextCodePoint advances Pos by one to four bytes per character; Start keeps where the character
  // began, so the message can quote its own bytes.
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t start = pos;
    const char32_t code = NextCodePoint(utf8, pos);
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
      continue;
    }
    const unsigned char byte = ByteOf(table, code);
    if (byte == 0) {
      char number[16];
      // %04X pads to at least four hexadecimal digits, as in U+00E9 or U+1F600; sixteen bytes hold
      // the longest.
      std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(code));
      throw Error("the character \"" + std::string(utf8.substr(start, pos - start)) + "\" (" + number +
                  ") does not fit code page " + std::to_string(code_page));
    }
    out.push_back(static_cast<char>(byte));
  }
  return out;
}

bool FitsCodePage(std::string_view utf8, uint32_t code_page) {
  const HighHalf& table = TableOf(code_page);
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t code = NextCodePoint(utf8, pos);
    // Works like EncodeToCodePage, but returns false at the first character without a byte;
    // invalid UTF-8 still throws.
    if (code >= 0x80 && ByteOf(table, code) == 0) return false;
  }
  return true;
}

std::string DecodeFromCodePage(std::string_view bytes, uint32_t code_page) {
  const HighHalf& table = TableOf(code_page);
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out.push_back(c);
    } else {
      // An upper byte indexes the table at byte - 0x80; an entry of 0 is a byte the code page
      // leaves undefined.
      const char16_t code = table[byte - 0x80];
      AppendUtf8(out, code == 0 ? char32_t{0xFFFD} : char32_t{code});
    }
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t code = NextCodePoint(utf8, pos);
    if (code < 0x10000) {
      out.push_back(static_cast<char16_t>(code));
    } else {
      // A code past U+FFFF becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose top ten
      // bits give 0xD83D and whose low ten bits give 0xDE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t unit = utf16[i];
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    // A high surrogate joins the unit after it only when that unit is a low surrogate; the extra
    // ++i consumes the pair.
    if (high && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{utf16[i + 1]} - 0xDC00));
      ++i;
    } else {
      // A lone high or low surrogate becomes U+FFFD; every other unit is its own code point.
      AppendUtf8(out, (unit >= 0xD800 && unit <= 0xDFFF) ? char32_t{0xFFFD} : char32_t{unit});
    }
  }
  return out;
}

std::string ShownUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    // Valid sequences are copied byte for byte, not re-encoded.
    if (TryNextCodePoint(text, pos)) {
      out.append(text.substr(start, pos - start));
    } else {
      AppendUtf8(out, 0xFFFD);
      // Only the bad byte is replaced and skipped, so the next byte is tried as the start of a
      // character: three stray bytes give three U+FFFD.
      pos = start + 1;
    }
  }
  return out;
}

}  // namespace sfx
