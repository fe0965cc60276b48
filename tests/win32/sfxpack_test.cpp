// sfxpack as its users run it: embed a package into a copy of the stub, and fail clearly.
#include <gtest/gtest.h>

#include "authoring/package_writer.h"
#include "driver/driver.h"

namespace sfx::test {
namespace {

DWORD RunSfxpack(const std::string& arguments) {
  Program sfxpack(SiblingPath("sfxpack.exe"), arguments);
  return sfxpack.WaitForExit().value_or(999);
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

TEST(Sfxpack, EmbedsAPackageThatTheInstallerLoads) {
  TempFolder folder;
  UpdateSource update;
  update.Language = 1;
  WriteFileBytes(folder.File("package.lr4"), WriteIni(PackageIni(update)));
  ASSERT_EQ(RunSfxpack("embed " + Quoted(SiblingPath("sfxpatch.exe")) + " " + Quoted(folder.File("package.lr4")) +
                       " " + Quoted(folder.File("setup.exe"))),
            0u);
  Program installer(folder.File("setup.exe"));
  EXPECT_EQ(installer.WaitForExit(), 0u);
  // The stub itself is left as it was: still without a package.
  Program stub(SiblingPath("sfxpatch.exe"));
  auto box = stub.WaitForDialog();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->Text, L"Exception: Resource LR4 not found");
  ClickButton(box->Window, L"OK");
}

TEST(Sfxpack, RefusesBadArgumentsAndMissingFiles) {
  TempFolder folder;
  EXPECT_EQ(RunSfxpack(""), 2u) << "usage";
  EXPECT_EQ(RunSfxpack("embed only-two args"), 2u) << "usage";
  EXPECT_EQ(RunSfxpack("embed " + Quoted(folder.File("missing.exe")) + " " + Quoted(folder.File("p.lr4")) + " " +
                       Quoted(folder.File("out.exe"))),
            1u);
  WriteFileBytes(folder.File("p.lr4"), std::vector<uint8_t>{1, 2, 3});
  EXPECT_EQ(RunSfxpack("embed " + Quoted(folder.File("missing.exe")) + " " + Quoted(folder.File("p.lr4")) + " " +
                       Quoted(folder.File("out.exe"))),
            1u);
  EXPECT_EQ(GetFileAttributesA(folder.File("out.exe").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace sfx::test
