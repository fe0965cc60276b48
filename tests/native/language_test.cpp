/*
 * These tests check that PickText chooses by the interface language set at the moment of the call,
 * that unknown language codes leave English in place, and that the _cp1251 literal turns Russian
 * text into single code-page bytes while ASCII and empty text pass through unchanged.
 */
#include <gtest/gtest.h>

#include "base/cp1251.h"
#include "base/language.h"

namespace sfx {
namespace {

TEST(Language, PicksByTheLanguageAtTheMomentOfTheCall) {
  SetInterfaceLanguage(kRussian);
  EXPECT_EQ(PickText("ru", "en"), "ru");
  SetInterfaceLanguage(kEnglish);
  EXPECT_EQ(PickText("ru", "en"), "en");
  // Codes other than the two named ones leave InterfaceLanguage at kEnglish here.
  for (int32_t ignored : {2, 7, -1, INT32_MIN}) {
    SetInterfaceLanguage(ignored);
    EXPECT_EQ(InterfaceLanguage(), kEnglish) << ignored;
  }
  SetInterfaceLanguage(kRussian);
  EXPECT_EQ(InterfaceLanguage(), kRussian);
}

TEST(Cp1251, RussianLiteralsBecomeCp1251Bytes) {
  EXPECT_EQ("Ошибка"_cp1251, "\xCE\xF8\xE8\xE1\xEA\xE0");
  EXPECT_EQ("ещё Ё"_cp1251, "\xE5\xF9\xB8\x20\xA8");
  EXPECT_EQ("Exception: "_cp1251, "Exception: ");
  EXPECT_EQ(""_cp1251, "");
}

}  // namespace
}  // namespace sfx
