// The installer started as a user starts it: a package that cannot be read gives one error
// box and exit code 1; a good package loads.
#include <gtest/gtest.h>

#include "authoring/package/package_writer.h"
#include "driver/driver.h"

namespace sfx::test {
namespace {

// One failing package: the name given to SCOPED_TRACE, the package's bytes and the exact text that
// its error box must show.
struct LoadErrorCase {
  const char* name;
  std::vector<uint8_t> package;
  std::wstring message;
};

// A minimal package with a single item; it also serves as the base that the "cut payload" case
// shortens.
std::vector<uint8_t> GoodPackage() {
  UpdateSource update;
  update.ProjectName = "Product";
  update.Language = 1;
  update.Items.push_back({.OriginName = "a.bin", .Action = 4});
  return WriteIni(PackageIni(update));
}

std::vector<LoadErrorCase> LoadErrorCases() {
  std::vector<LoadErrorCase> cases;
  // Each bad header is a default IniFile with a single field changed.
  IniFile bad_magic;
  bad_magic.Magic = "cFx";
  cases.push_back({"bad magic", WriteIni(bad_magic), L"Exception: cFg!>cFx"});
  IniFile bad_version;
  bad_version.Version = 2;
  cases.push_back({"bad version", WriteIni(bad_version), L"Exception: cFg (1)!>2"});
  std::vector<uint8_t> cut = GoodPackage();
  // Dropping the last three bytes leaves a package whose reading runs past its end.
  cut.resize(cut.size() - 3);
  cases.push_back({"cut payload", cut, L"Exception: Stream read error"});
  UpdateSource update;
  update.Items.push_back({.OriginName = "a.bin", .Action = 3, .Data = {1, 2, 3}});
  IniFile too_large = PackageIni(update);
  // DataSize goes from 3 to 4 while Data still holds 3 bytes.
  for (auto& value : too_large.Find("UpdateItem0")->Values) {
    if (value.Key == "DataSize") value = IntValue("DataSize", 4);
  }
  cases.push_back({"DataSize beyond its Data", WriteIni(too_large),
                   L"Exception: Invalid package: DataSize of UpdateItem0 exceeds its Data"});
  return cases;
}

void ExpectErrorBoxAndExitCode1(Program& program, const std::wstring& message) {
  auto box = program.WaitForDialog();
  ASSERT_TRUE(box) << "no error box";
  EXPECT_EQ(box->Caption, L"Error");
  EXPECT_EQ(box->Text, message);
  EXPECT_EQ(box->Buttons, std::vector<std::wstring>{L"OK"});
  EXPECT_TRUE(box->HasIcon);
  // An empty result after 1000 ms means the program is still running while the box is open.
  EXPECT_EQ(program.WaitForExit(1000), std::nullopt) << "the program must wait for the box";
  ASSERT_TRUE(ClickButton(box->Window, L"OK"));
  EXPECT_EQ(program.WaitForExit(), 1u);
}

TEST(Entry, StubWithoutPackageReportsMissingResource) {
  // The stub run on its own, with no package added to it.
  Program program(SiblingPath("sfxpatch.exe"));
  ExpectErrorBoxAndExitCode1(program, L"Exception: Resource LR4 not found");
}

TEST(Entry, UnreadablePackagesGiveOneErrorBoxAndExitCode1) {
  TempFolder folder;
  for (const auto& c : LoadErrorCases()) {
    SCOPED_TRACE(c.name);
    // Every case reuses the same path; the helper waits for each run to exit before the next case
    // overwrites the file.
    std::string installer = folder.File("setup.exe");
    MakeInstaller(c.package, installer);
    Program program(installer);
    ExpectErrorBoxAndExitCode1(program, c.message);
  }
}

TEST(Entry, GoodPackageLoadsAndShowsTheSetupPage) {
  TempFolder folder;
  std::string installer = folder.File("setup.exe");
  MakeInstaller(GoodPackage(), installer);
  Program program(installer);
  HWND page = program.WaitForWindow();
  ASSERT_NE(page, nullptr);
  PostCloseCommand(page);
  // Leaving the setup page by the close command ends the program with exit code 5.
  EXPECT_EQ(program.WaitForExit(), 5u);
}

}  // namespace
}  // namespace sfx::test
