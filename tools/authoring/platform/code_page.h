#pragma once
// The installer shows texts as bytes of the Windows ANSI code page of its package's language
// (1251 for Russian, 1252 for English); vendors write them in UTF-8. These convert between
// the two, for the manifest going in and for inspect's listing coming out.
#include <cstdint>
#include <string>
#include <string_view>

namespace sfx {

inline constexpr uint32_t kCodePageCyrillic = 1251;
inline constexpr uint32_t kCodePageWestern = 1252;

// UTF-8 to CodePage (1251 or 1252). Fails with "the character "X" (U+XXXX) does not fit code
// page N" for a character the code page cannot hold, or "the text is not valid UTF-8".
std::string EncodeToCodePage(std::string_view utf8, uint32_t code_page);

// True when CodePage (1251 or 1252) holds every character of Utf8, which EncodeToCodePage then
// converts; fails with "the text is not valid UTF-8".
bool FitsCodePage(std::string_view utf8, uint32_t code_page);

// CodePage (1251 or 1252) to UTF-8; the few bytes that the code page leaves undefined come
// out as U+FFFD.
std::string DecodeFromCodePage(std::string_view bytes, uint32_t code_page);

// UTF-8 to UTF-16 (the texts of version information); fails with "the text is not valid
// UTF-8". And back, where an unpaired surrogate comes out as U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Text as UTF-8 to show: valid UTF-8 comes back as it is, and each byte that does not belong to
// a character (in a package that another tool made) as U+FFFD.
std::string ShownUtf8(std::string_view text);

}  // namespace sfx
