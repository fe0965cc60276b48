// File names and folders of any letters, on any system. A package's names are read in its own
// code page (1251 for a Russian package, 1252 for an English one) or as UTF-8 when it says
// so, never in the system's; the destination is taken in UTF-16 as the system gives it. ctest
// runs this program under a Western (1252), a Cyrillic (1251) and a Japanese (932) locale, and
// SFX_EXPECT_ACP tells each run which code page must be in effect, so that no case can pass
// under another one.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/cp1251.h"
#include "base/language.h"
#include "base/utf8_text.h"
#include "driver/update_run_fixture.h"

namespace sfx::test {
namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class NamesTest : public UpdateRunFixture {
 protected:
  void SetUp() override {
    UpdateRunFixture::SetUp();
    const char* expected = std::getenv("SFX_EXPECT_ACP");
    ASSERT_NE(expected, nullptr) << "ctest says which code page this run is for";
    ASSERT_EQ(GetACP(), std::stoul(expected));
  }

  // A folder of Name in the test's folder, made here; it ends with a backslash.
  std::wstring MakeFolder(const std::wstring& name) {
    const std::wstring folder = Wide(folder_.Path()) + name + L"\\";
    EXPECT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << Utf8(folder);
    return folder;
  }

  // An item that replaces OriginName (bytes of the package) in Path with "new".
  void AddReplacement(std::string path, std::string origin_name) {
    Add({.OriginName = std::move(origin_name), .Path = std::move(path), .Action = ActionReplaceFile}, Bytes("new"));
  }
};

// The names of a Russian package reach the same files on a Western, a Cyrillic and a Japanese
// system, and the log shows them as they are.
TEST_F(NamesTest, ARussianPackagesNamesReachTheirFilesOnEverySystem) {
  update_.Language = kRussian;
  const std::wstring folder = MakeFolder(L"Данные");
  WriteFileBytes(folder + L"Отчёт.txt", Bytes("old"));
  WriteFileBytes(folder + L"Удалить.tmp", Bytes("old"));
  AddReplacement(std::string("Данные"_cp1251), std::string("Отчёт.txt"_cp1251));
  Add({.OriginName = std::string("Удалить.tmp"_cp1251), .Path = std::string("Данные"_cp1251), .Action = ActionDeleteFile});
  const std::string transcript = Run();
  EXPECT_NE(transcript.find("{lilac}Отчёт.txt{white}]"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("Update installed successfully"), std::string::npos) << transcript;
  EXPECT_EQ(ReadFileBytes(folder + L"Отчёт.txt"), Bytes("new"));
  EXPECT_FALSE(Exists(folder + L"Удалить.tmp"));
}

TEST_F(NamesTest, AnEnglishPackagesNamesReachTheirFilesOnEverySystem) {
  update_.Language = kEnglish;
  const std::wstring folder = MakeFolder(L"Données");
  WriteFileBytes(folder + L"Résumé ü.txt", Bytes("old"));
  AddReplacement("Donn\xE9" "es", "R\xE9sum\xE9 \xFC.txt");
  const std::string transcript = Run();
  EXPECT_NE(transcript.find("{lilac}Résumé ü.txt{white}]"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("Update installed successfully"), std::string::npos) << transcript;
  EXPECT_EQ(ReadFileBytes(folder + L"Résumé ü.txt"), Bytes("new"));
}

// A package whose names fit no one code page carries them in UTF-8, and says so.
TEST_F(NamesTest, NamesInUtf8OfThreeScripts) {
  update_.Language = kRussian;
  update_.NamesUtf8 = 1;
  const std::wstring folder = MakeFolder(L"データ");
  WriteFileBytes(folder + L"Ωmega-Кириллица-日本.dll", Bytes("old"));
  AddReplacement("データ", "Ωmega-Кириллица-日本.dll");
  AddReplacement("データ", "新しい.txt");  // a new file, made under its name
  const std::string transcript = Run();
  EXPECT_NE(transcript.find("{lilac}Ωmega-Кириллица-日本.dll{white}]"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("Update installed successfully"), std::string::npos) << transcript;
  EXPECT_EQ(ReadFileBytes(folder + L"Ωmega-Кириллица-日本.dll"), Bytes("new"));
  EXPECT_EQ(ReadFileBytes(folder + L"新しい.txt"), Bytes("new"));
}

// A destination whose letters the system's code page cannot spell (Polish on a Western system,
// Chinese on a Cyrillic one, a katakana whose second byte in code page 932 is 0x5C) is
// reached in both kinds of run, and named right in the log.
TEST_F(NamesTest, ADestinationOutsideTheSystemsCodePage) {
  for (const std::wstring name : {L"Łukasz", L"文件", L"ソ"}) {
    for (const uint8_t all_or_nothing : {0, 1}) {
      SCOPED_TRACE(Utf8(name) + (all_or_nothing == 1 ? ", all or nothing" : ", item by item"));
      const std::wstring destination = MakeFolder(name + (all_or_nothing == 1 ? L"-all" : L"-each"));
      WriteFileBytes(destination + L"app.dat", Bytes("old"));
      WriteFileBytes(destination + L"gone.dat", Bytes("old"));
      update_ = {};
      update_.Language = kEnglish;
      update_.AllOrNothing = all_or_nothing;
      AddReplacement("", "app.dat");
      AddReplacement("sub", "new.dat");
      Add({.OriginName = "gone.dat", .Action = ActionDeleteFile});
      const std::string transcript = RunIn(destination);
      EXPECT_NE(transcript.find("Update installed successfully"), std::string::npos) << transcript;
      EXPECT_EQ(ReadFileBytes(destination + L"app.dat"), Bytes("new"));
      EXPECT_EQ(ReadFileBytes(destination + L"sub\\new.dat"), Bytes("new"));
      EXPECT_FALSE(Exists(destination + L"gone.dat"));
      EXPECT_FALSE(Exists(destination + L"sfxpatch.journal"));

      update_.Items.clear();
      Add({.OriginName = "missing.dat", .Action = ActionBytePatch}, Bytes("x"));
      EXPECT_NE(RunIn(destination).find("not found in " + Utf8(destination)), std::string::npos);
    }
  }
}

// In code page 932 the bytes 0x95 0x5C are one character, so a system that read the package's
// names in its own code page would climb one folder more than the package says. Read in the
// package's code page (here 1252: a bullet, then a backslash), the item stays where it says on
// every system.
TEST_F(NamesTest, NoSecondByteOfTheSystemsCodePageSplitsAName) {
  update_.Language = kEnglish;
  const std::wstring destination = MakeFolder(L"App");
  AddReplacement("\x95\\x\\..\\..", "evil.exe");
  const std::string transcript = RunIn(destination);
  EXPECT_NE(transcript.find("Update installed successfully"), std::string::npos) << transcript;
  EXPECT_EQ(ReadFileBytes(destination + L"evil.exe"), Bytes("new"));
  EXPECT_FALSE(Exists(Wide(folder_.Path()) + L"evil.exe")) << "outside the destination";
}

}  // namespace
}  // namespace sfx::test
