/*
 * Exercises the installed GUI string registry. Pairs of enciphered Russian and English texts are
 * registered in order and get consecutive indices from 0. Each lookup deciphers the variant of the
 * interface language current at that call. An index outside the registry, or a call with no
 * registry installed, gives the empty text. DialogCaption returns a caller's own caption but
 * registers its default pair once, into an index the caller keeps.
 */
#include <gtest/gtest.h>

#include "authoring/cipher/string_encipher.h"
#include "base/cp1251.h"
#include "base/language.h"
#include "cipher/string_cipher.h"
#include "ui/dialog_caption.h"
#include "ui/gui_strings.h"

namespace sfx {
namespace {

// Enciphers with the context the lookups decipher with, so a registered text reads back as its
// plain form.
std::string Encipher(std::string_view plain) { return EncipherGuiString(StringCipherContext, plain); }

class GuiStringsTest : public ::testing::Test {
 protected:
  // Each test starts in English with a fresh, empty registry, so indices begin at 0.
  void SetUp() override {
    SetInterfaceLanguage(kEnglish);
    InstallGuiStrings(&registry_);
  }
  // Uninstalling before registry_ is destroyed leaves no installed pointer to a dead object;
  // resetting the language stops a Russian test leaking into the next.
  void TearDown() override {
    InstallGuiStrings(nullptr);
    SetInterfaceLanguage(kEnglish);
  }

 private:
  TGuiStrings registry_;
};

TEST_F(GuiStringsTest, IndicesOutsideTheRegistryGiveTheEmptyText) {
  // In the fresh registry this pair takes index 0, so 0 and last are the same valid index.
  int32_t last = RegisterGuiString(Encipher("ru"), Encipher("en"));
  EXPECT_TRUE(IsGuiStringIndex(0));
  EXPECT_TRUE(IsGuiStringIndex(last));
  for (int32_t outside : {-1, INT32_MIN, last + 1, INT32_MAX}) {
    EXPECT_FALSE(IsGuiStringIndex(outside)) << outside;
    EXPECT_EQ(GetGuiString(outside), "") << outside;
  }
}

TEST_F(GuiStringsTest, EqualPairsGetTheirOwnIndicesAndLookUpAlike) {
  std::string russian = Encipher("Выберите папку для установки обновления"_cp1251);
  std::string english = Encipher("Choose the folder");
  int32_t first = RegisterGuiString(russian, english);
  int32_t second = RegisterGuiString(russian, english);
  EXPECT_EQ(second, first + 1);
  EXPECT_FALSE(IsGuiStringIndex(second + 1)) << "the index is the number of entries minus one";
  EXPECT_EQ(GetGuiString(first), "Choose the folder");
  EXPECT_EQ(GetGuiString(second), "Choose the folder");
}

// Nothing is cached: switching the language changes the very next lookup of the same index.
TEST_F(GuiStringsTest, EveryLookupDeciphersTheVariantOfTheLanguageAtThatMoment) {
  int32_t index = RegisterGuiString(Encipher("Подтверждение"_cp1251), Encipher("Confirmation"));
  EXPECT_EQ(GetGuiString(index), "Confirmation");
  EXPECT_EQ(GetGuiString(index), "Confirmation");
  SetInterfaceLanguage(kRussian);
  EXPECT_EQ(GetGuiString(index), "Подтверждение"_cp1251);
  EXPECT_EQ(GetGuiString(index), "Подтверждение"_cp1251);
}

// The Russian variant is not used in place of the empty English one.
TEST_F(GuiStringsTest, AnEmptyVariantGivesTheEmptyText) {
  int32_t index = RegisterGuiString(Encipher("Только по-русски"_cp1251), "");
  EXPECT_EQ(GetGuiString(index), "");
}

TEST_F(GuiStringsTest, WithoutAnInstalledRegistryNothingIsRegisteredOrFound) {
  InstallGuiStrings(nullptr);
  EXPECT_EQ(RegisterGuiString(Encipher("ru"), Encipher("en")), -1);
  EXPECT_FALSE(IsGuiStringIndex(0));
  EXPECT_EQ(GetGuiString(0), "");
}

TEST_F(GuiStringsTest, ReleaseLeavesAnEmptyRegistry) {
  TGuiStrings registry;
  EXPECT_FALSE(registry.IsIndex(0));
  EXPECT_EQ(registry.Register(Encipher("a"), Encipher("b")), 0);
  EXPECT_EQ(registry.Register(Encipher("a"), Encipher("b")), 1);
  EXPECT_EQ(registry.Get(1), "b");
  registry.Release();
  EXPECT_FALSE(registry.IsIndex(0));
  EXPECT_EQ(registry.Get(0), "");
}

// An index of -1 means not yet registered. The first call registers the default even though "Own"
// is returned, and later calls reuse the stored index.
TEST_F(GuiStringsTest, DialogDefaultIsRegisteredOnceAtFirstUseEvenWithOwnCaptions) {
  int32_t index = -1;
  EXPECT_EQ(DialogCaption(index, kConfirmCaption, "Own"), "Own");
  ASSERT_TRUE(IsGuiStringIndex(index));
  int32_t registered = index;
  EXPECT_EQ(DialogCaption(index, kConfirmCaption, "Other"), "Other");
  EXPECT_EQ(DialogCaption(index, kConfirmCaption, ""), "Confirmation");
  EXPECT_EQ(index, registered);
  EXPECT_FALSE(IsGuiStringIndex(registered + 1)) << "registered again";
}

TEST_F(GuiStringsTest, EmptyCaptionGivesTheDefaultInTheCurrentLanguageAndABlankStays) {
  struct Case {
    const EncipheredTextPair* pair;
    std::string_view russian;
    std::string_view english;
  };
  for (auto [pair, russian, english] :
       {Case{&kConfirmCaption, "Подтверждение"_cp1251, "Confirmation"}, Case{&kErrorCaption, "Ошибка"_cp1251, "Error"},
        Case{&kFolderCaption, "Выберите папку для установки обновления"_cp1251, "Choose the folder to update"}}) {
    int32_t index = -1;
    SetInterfaceLanguage(kRussian);
    EXPECT_EQ(DialogCaption(index, *pair, ""), russian);
    // A single space is not empty, so it is returned instead of the default.
    EXPECT_EQ(DialogCaption(index, *pair, " "), " ");
    SetInterfaceLanguage(kEnglish);
    EXPECT_EQ(DialogCaption(index, *pair, ""), english);
  }
}

}  // namespace
}  // namespace sfx
