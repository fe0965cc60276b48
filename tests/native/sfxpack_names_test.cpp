// Folder and file names in any letters: names that fit the language's code page travel in it,
// as in every package before; a package with any other name carries all its names in UTF-8,
// which inspect lists, verify finds and only a current stub may take.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "authoring/platform/utf8_path.h"
#include "base/byte_reader.h"
#include "base/cp1251.h"
#include "loaded_installer.h"
#include "package/lame_ini.h"
#include "package/update_file.h"
#include "sfxpack_run.h"
#include "sfxpack_stub_fixture.h"

namespace sfx {
namespace {

namespace fs = std::filesystem;

// Writes Content as Dir's file Utf8_name, whose letters reach the file system as they are on
// every system (the test folder's own narrow paths would take them in Windows' ANSI code page).
void WriteNamed(const TempDir& dir, const std::string& utf8_name, std::string_view content) {
  const fs::path path = dir.Path() / PathOfText(utf8_name);
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

bool HasNamesKey(const LoadedInstaller& installer) {
  TLameIni ini;
  ByteReader stream(PackageIn(installer.Bytes));
  ini.LoadFromStream(stream);
  return ini.ValueExists("_Initialize_", "NamesUtf8");
}

const std::string kTriple = "Ωmega-Кириллица-日本.dll";
const std::string kReport = "отчёт.txt";

TEST(SfxpackNames, NamesThatFitNoCodePageTravelAsUtf8AndOnlyACurrentStubTakesThem) {
#ifdef _WIN32
  GTEST_SKIP() << "this test program reads paths in Windows' ANSI code page; sfxpack.exe reads them in UTF-8, "
                  "its code page by its manifest";
#endif
  TempDir dir;
  WriteNamed(dir, "old/" + kReport, "report, version 1 of 2");
  WriteNamed(dir, "old/Ωld-古い.txt", "gone");
  WriteNamed(dir, "new/" + kReport, "report, version 2 of 2");
  WriteNamed(dir, "new/данные/日本/" + kTriple, "three scripts");
  const std::string manifest = dir.Write(
      "u.manifest", "[update]\nlanguage = ru\nproduct = Проект\ncaption = Обновление\nbutton = Обновить\n"
                    "destination = $SETDIR$\\Продукт\n"
                    "[item]\nfolder = данные/日本\nname = " + kTriple + "\naction = replace\ndata = new/данные/日本/" + kTriple +
                    "\n[item]\nname = " + kReport + "\naction = bytes\nfrom = old/" + kReport + "\nto = new/" + kReport +
                    "\n[item]\nname = Ωld-古い.txt\naction = delete\n");
  const std::string stub = dir.Write("stub.exe", TestStub());
  const Result built = Sfxpack({"build", manifest, "-o", dir.File("setup.exe"), "--stub", stub});
  ASSERT_EQ(built.Code, 0) << built.Err;

  const LoadedInstaller installer = LoadInstaller(dir.File("setup.exe"));
  const TUpdateFile& update = installer.Update;
  EXPECT_TRUE(HasNamesKey(installer));
  EXPECT_EQ(update.NamesUtf8, 1);
  ASSERT_EQ(update.Items.size(), 3u);
  EXPECT_EQ(update.Items[0].Path, "данные\\日本");
  EXPECT_EQ(update.Items[0].OriginName, kTriple);
  EXPECT_EQ(update.Items[1].OriginName, kReport) << "every name in UTF-8, also one that 1251 holds";
  EXPECT_EQ(update.DefaultDir, "$SETDIR$\\Продукт");
  EXPECT_EQ(update.ProjectName, "Проект"_cp1251) << "the page texts stay in the code page";
  EXPECT_EQ(update.FormCaption, "Обновление"_cp1251);

  const Result shown = Sfxpack({"inspect", dir.File("setup.exe")});
  ASSERT_EQ(shown.Code, 0) << shown.Err;
  for (const std::string& line : {std::string("Product      Проект\n"), std::string("Destination  $SETDIR$\\Продукт\n"),
                                  std::string("Names        in UTF-8\n"), "replace  данные\\日本\\" + kTriple + "  ",
                                  "bytes    " + kReport + " "}) {
    EXPECT_NE(shown.Out.find(line), std::string::npos) << line << "\n" << shown.Out;
  }

  const Result verified = Sfxpack({"verify", dir.File("old"), dir.File("new"), dir.File("setup.exe")});
  EXPECT_EQ(verified.Code, 0) << verified.Out << verified.Err;
  EXPECT_NE(verified.Out.find("(2 files compared)"), std::string::npos) << verified.Out;

  // An older stub would take the bytes for its code page's letters and find no file: build and
  // embed refuse it, and write nothing.
  ExpectRefusedForOlderStub(dir, manifest, dir.File("setup.exe"), StubAge::BeforeUtf8Names,
                            "names in UTF-8, which it would take for other letters and find no file");
}

// One name that the code page cannot hold, wherever it stands, puts every name into UTF-8;
// names that fit it give the package that an older stub takes, byte for byte.
TEST(SfxpackNames, NamesThatFitTheCodePageStayInIt) {
  TempDir dir;
  const std::string stub = dir.Write("stub.exe", TestStub());
  const std::string old_stub = dir.Write("old-stub.exe", TestStub(StubAge::BeforeUtf8Names));
  const struct {
    const char* why;
    std::string language, destination, folder, name;
    bool utf8;
    std::string stored_name;  // as the package holds it
  } cases[] = {
      {"Cyrillic under ru", "ru", "", "", kReport, false, std::string("отчёт.txt"_cp1251)},
      {"Western under en", "en", "", "", "café.txt", false, "caf\xE9.txt"},
      {"Cyrillic under en", "en", "", "", kReport, true, kReport},
      {"a destination that fits no code page", "en", "$SETDIR$\\Продукт", "", "café.txt", true, "café.txt"},
      {"a folder that fits no code page", "ru", "", "Ωmega", kReport, true, kReport},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::string text = Settings(c.language);
    if (!c.destination.empty()) text += "destination = " + c.destination + "\n";
    text += "[item]\n";
    if (!c.folder.empty()) text += "folder = " + c.folder + "\n";
    const std::string manifest = dir.Write("u.manifest", text + "name = " + c.name + "\naction = delete\n");
    const Result built = Sfxpack({"build", manifest, "-o", dir.File("setup.exe"), "--stub", stub});
    ASSERT_EQ(built.Code, 0) << built.Err;
    const LoadedInstaller installer = LoadInstaller(dir.File("setup.exe"));
    EXPECT_EQ(HasNamesKey(installer), c.utf8);
    EXPECT_EQ(installer.Update.NamesUtf8, c.utf8 ? 1 : 0);
    ASSERT_EQ(installer.Update.Items.size(), 1u);
    EXPECT_EQ(installer.Update.Items[0].OriginName, c.stored_name);
    if (c.utf8) {
      EXPECT_EQ(installer.Update.Items[0].Path, c.folder);
      EXPECT_EQ(installer.Update.DefaultDir, c.destination);
      continue;
    }
    const Result old = Sfxpack({"build", manifest, "-o", dir.File("old.exe"), "--stub", old_stub});
    ASSERT_EQ(old.Code, 0) << old.Err;
    const LoadedInstaller older = LoadInstaller(dir.File("old.exe"));
    EXPECT_EQ(std::vector<uint8_t>(PackageIn(older.Bytes).begin(), PackageIn(older.Bytes).end()),
              std::vector<uint8_t>(PackageIn(installer.Bytes).begin(), PackageIn(installer.Bytes).end()));
  }
}

}  // namespace
}  // namespace sfx
