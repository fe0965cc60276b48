// Texts from UTF-8 into the installer's code pages and back, and the one clear error for a
// character that a code page cannot hold.
#include <gtest/gtest.h>

#include "common/failure_message.h"

#include "authoring/platform/code_page.h"
#include "base/cp1251.h"

namespace sfx {
namespace {

TEST(CodePage, EncodesEachLanguagesTexts) {
  EXPECT_EQ(EncodeToCodePage("Обновление «Ёлка» № 2 — ok", 1251), "Обновление «Ёлка» № 2 — ok"_cp1251);
  EXPECT_EQ(EncodeToCodePage("Grüße, 5 € – “Café”", 1252), "Gr\xFC\xDF" "e, 5 \x80 \x96 \x93" "Caf\xE9\x94");
  EXPECT_EQ(EncodeToCodePage("plain ASCII\r\n", 1251), "plain ASCII\r\n");
}

TEST(CodePage, EveryDefinedByteDecodesAndEncodesBack) {
  for (uint32_t code_page : {1251u, 1252u}) {
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      const std::string one(1, static_cast<char>(byte));
      const std::string utf8 = DecodeFromCodePage(one, code_page);
      if (utf8 == "\xEF\xBF\xBD") continue;  // undefined in this code page
      EXPECT_EQ(EncodeToCodePage(utf8, code_page), one) << code_page << " byte " << byte;
    }
  }
  EXPECT_EQ(DecodeFromCodePage("\x98", 1251), "\xEF\xBF\xBD");
}

TEST(CodePage, ACharacterThatDoesNotFitIsNamed) {
  const struct {
    const char* text;
    uint32_t code_page;
    const char* message;
  } cases[] = {
      {"Łódź", 1251, "the character \"Ł\" (U+0141) does not fit code page 1251"},
      {"Привет", 1252, "the character \"П\" (U+041F) does not fit code page 1252"},
      {"ok \xF0\x9F\x99\x82", 1252, "the character \"\xF0\x9F\x99\x82\" (U+1F642) does not fit code page 1252"},
      {"cut \xD0", 1251, "the text is not valid UTF-8"},
      {"\xC0\xAF overlong", 1252, "the text is not valid UTF-8"},
      {"\xED\xA0\x80 surrogate", 1252, "the text is not valid UTF-8"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FailureMessage([&] { EncodeToCodePage(c.text, c.code_page); }), c.message) << c.text;
  }
}

// Whether a name can travel in a code page, and any bytes shown as UTF-8: a package of UTF-8
// names that another tool made may hold bytes that are no character.
TEST(CodePage, TellsWhatFitsAndShowsAnyBytesAsUtf8) {
  const struct {
    const char* text;
    bool fits_1251, fits_1252;
  } cases[] = {
      {"plain.txt", true, true}, {"Ёлка.txt", true, false}, {"café.txt", false, true}, {"Ωmega-日本.dll", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitsCodePage(c.text, 1251), c.fits_1251) << c.text;
    EXPECT_EQ(FitsCodePage(c.text, 1252), c.fits_1252) << c.text;
  }
  EXPECT_EQ(FailureMessage([] { FitsCodePage("cut \xD0", 1251); }), "the text is not valid UTF-8");

  EXPECT_EQ(ShownUtf8("Ωmega-Кириллица-日本.dll"), "Ωmega-Кириллица-日本.dll");
  EXPECT_EQ(ShownUtf8("\xFFok\xE6\x97"), "\uFFFDok\uFFFD\uFFFD") << "each stray byte on its own";
}

}  // namespace
}  // namespace sfx
