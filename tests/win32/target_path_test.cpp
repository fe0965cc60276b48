// The path macros with the machine's real folders.
#include <gtest/gtest.h>

#include "base/error.h"
#include "driver/driver.h"
#include "engine/target_path_win32.h"

namespace sfx::test {
namespace {

std::string SystemDriveRoot() {
  char buffer[MAX_PATH] = {};
  GetSystemDirectoryA(buffer, MAX_PATH);
  return std::string(buffer).substr(0, 3);
}

TEST(TargetPath, MacrosExpandToTheSystemDriveAndTheProgramFolder) {
  std::string drive = SystemDriveRoot();
  ASSERT_EQ(drive.size(), 3u);
  EXPECT_EQ(drive.substr(1), ":\\");
  EXPECT_EQ(ExpandPathMacros("$DRIVE$\\Data"), drive + "Data");
  EXPECT_EQ(ExpandPathMacros("$SetDir$\\App"), drive + "Program Files\\App");
  EXPECT_EQ(ExpandPathMacros("$PATH$\\Sub\\"), TestFolder() + "Sub\\");
  EXPECT_EQ(ResolveTargetPath("C:\\App", "\\Data\\", "a.exe"), "C:\\App\\Data\\a.exe");
  EXPECT_EQ(ResolveContainedTargetPath("C:\\App", "Data", "a.exe"), "C:\\App\\Data\\a.exe");
  EXPECT_THROW(ResolveContainedTargetPath("C:\\App", "$PATH$\\", "a.exe"), Error);
}

}  // namespace
}  // namespace sfx::test
