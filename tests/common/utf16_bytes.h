#pragma once
// Text as Notepad saves it as "Unicode" (UTF-16 little-endian) or its big-endian twin: a byte
// order mark, then each UTF-16 unit in that byte order.
#include <string>
#include <string_view>

#include "authoring/platform/code_page.h"

namespace sfx {

inline std::string Utf16Bytes(std::string_view utf8, bool big_endian) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : Utf8ToUtf16(utf8)) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

}  // namespace sfx
