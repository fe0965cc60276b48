// Paths and the system's messages travel in message texts as UTF-8 and reach the system's
// calls as UTF-16.
#include <gtest/gtest.h>

#include <string>

#include "base/utf8_text.h"

namespace sfx {
namespace {

TEST(Utf8Text, EveryScriptGoesThereAndBack) {
  // Latin, Cyrillic, Greek, CJK, and a character beyond the first 65536 (a pair of surrogates
  // in UTF-16).
  const std::string utf8 = "a\xC5\x81\xD0\xAF\xCE\xA9\xE6\x96\x87\xF0\x9F\x98\x80";
  const std::wstring wide = WideFromUtf8(utf8);
  if constexpr (sizeof(wchar_t) == 2) {
    EXPECT_EQ(wide, (std::wstring{L'a', 0x141, 0x42F, 0x3A9, 0x6587, 0xD83D, 0xDE00}));
  } else {
    EXPECT_EQ(wide, (std::wstring{L'a', 0x141, 0x42F, 0x3A9, 0x6587, static_cast<wchar_t>(0x1F600)}));
  }
  EXPECT_EQ(Utf8(wide), utf8);
  EXPECT_EQ(Utf8(L""), "");
}

TEST(Utf8Text, BrokenTextBecomesReplacementCharacters) {
  struct Case {
    const char* why;
    std::string utf8;
    std::wstring wide;
  };
  const Case cases[] = {
      {"a lone continuation byte", "a\x80" "b", L"a\uFFFDb"},
      {"a sequence cut short", "a\xE6\x96", L"a\uFFFD\uFFFD"},
      {"an overlong slash", "\xC0\xAF", L"\uFFFD\uFFFD"},
      {"an encoded surrogate", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(WideFromUtf8(c.utf8), c.wide) << c.why;
  // A name on Windows may hold a lone surrogate; its message shows a replacement instead.
  EXPECT_EQ(Utf8(std::wstring{L'a', static_cast<wchar_t>(0xD800), L'b'}), "a\xEF\xBF\xBD" "b");
}

}  // namespace
}  // namespace sfx
