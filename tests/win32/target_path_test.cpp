// The path macros with the machine's real folders.
#include <gtest/gtest.h>

#include "base/error.h"
#include "common/failure_message.h"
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

// Where a path leads is the system's answer: a device name below the destination is no file
// in it, while a stream of a file in it is.
TEST(TargetPath, TheSystemsReadingOfThePathDecides) {
  EXPECT_EQ(FailureMessage([] { ResolveContainedTargetPath("C:\\App", "Data", "CON"); }),
            "Target is outside the destination folder: C:\\App\\Data\\CON");
  EXPECT_EQ(ResolveContainedTargetPath("C:\\App", "", "a.exe:data"), "C:\\App\\a.exe:data");
  EXPECT_EQ(ResolveContainedTargetPath("c:\\app\\", "Data\\..", "a.exe"), "c:\\app\\Data\\..\\a.exe");
  // An empty name leads to the destination itself: no file, but not outside either.
  EXPECT_EQ(ResolveContainedTargetPath("C:\\App", "", ""), "C:\\App\\");
  EXPECT_EQ(ResolveContainedTargetPath("C:\\App", "Data\\..", ""), "C:\\App\\Data\\..\\");
  EXPECT_THROW(ResolveContainedTargetPath("C:\\App", "..", ""), Error);
}

}  // namespace
}  // namespace sfx::test
