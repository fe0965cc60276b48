// The path macros with the machine's real folders.
#include <gtest/gtest.h>

#include "base/error.h"
#include "common/failure_message.h"
#include "driver/driver.h"
#include "engine/target_path_win32.h"

namespace sfx::test {
namespace {

std::wstring SystemDriveRoot() {
  wchar_t buffer[MAX_PATH] = {};
  GetSystemDirectoryW(buffer, MAX_PATH);
  return std::wstring(buffer).substr(0, 3);
}

TEST(TargetPath, MacrosExpandToTheSystemDriveAndTheProgramFolder) {
  const std::wstring drive = SystemDriveRoot();
  ASSERT_EQ(drive.size(), 3u);
  EXPECT_EQ(drive.substr(1), L":\\");
  EXPECT_EQ(ExpandPathMacros(L"$DRIVE$\\Data"), drive + L"Data");
  EXPECT_EQ(ExpandPathMacros(L"$SetDir$\\App"), drive + L"Program Files\\App");
  EXPECT_EQ(ExpandPathMacros(L"$PATH$\\Sub\\"), Wide(TestFolder()) + L"Sub\\");
  EXPECT_EQ(ResolveTargetPath(L"C:\\App", L"\\Data\\", L"a.exe"), L"C:\\App\\Data\\a.exe");
  EXPECT_EQ(ResolveContainedTargetPath(L"C:\\App", L"Data", L"a.exe"), L"C:\\App\\Data\\a.exe");
  EXPECT_THROW(ResolveContainedTargetPath(L"C:\\App", L"$PATH$\\", L"a.exe"), Error);
}

// Where a path leads is the system's answer: a device name below the destination is no file
// in it, while a stream of a file in it is.
TEST(TargetPath, TheSystemsReadingOfThePathDecides) {
  EXPECT_EQ(FailureMessage([] { ResolveContainedTargetPath(L"C:\\App", L"Data", L"CON"); }),
            "Target is outside the destination folder: C:\\App\\Data\\CON");
  EXPECT_EQ(ResolveContainedTargetPath(L"C:\\App", L"", L"a.exe:data"), L"C:\\App\\a.exe:data");
  EXPECT_EQ(ResolveContainedTargetPath(L"c:\\app\\", L"Data\\..", L"a.exe"), L"c:\\app\\Data\\..\\a.exe");
  // An empty name leads to the destination itself: no file, but not outside either.
  EXPECT_EQ(ResolveContainedTargetPath(L"C:\\App", L"", L""), L"C:\\App\\");
  EXPECT_EQ(ResolveContainedTargetPath(L"C:\\App", L"Data\\..", L""), L"C:\\App\\Data\\..\\");
  EXPECT_THROW(ResolveContainedTargetPath(L"C:\\App", L"..", L""), Error);
}

}  // namespace
}  // namespace sfx::test
