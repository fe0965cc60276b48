// Quitting from the progress page as a user does, while a run works: Cancel or the window's
// close command asks, OK ends the process at once with exit code 0, and Cancel lets the run go
// on as if nothing had happened.
#include <gtest/gtest.h>

#include <string>

#include "driver/driver.h"

namespace sfx::test {
namespace {

std::wstring FullLog() {
  std::wstring log;
  for (int item = 0; item < 40; ++item) log += L"item " + std::to_wstring(item) + L"\r\n";
  return log;
}

bool HasButton(HWND page, const std::wstring& text) {
  for (HWND button : FindChildren(page, L"Button")) {
    if (WindowText(button) == text) return true;
  }
  return false;
}

TEST(ProgressQuit, CancelOrTheCloseCommandAnsweredOkEndsTheProcessWithExitCode0) {
  for (bool close_command : {false, true}) {
    SCOPED_TRACE(close_command ? "close command" : "Cancel");
    Program probe(SiblingPath("progress_probe.exe"));
    HWND page = probe.WaitForWindow();
    ASSERT_NE(page, nullptr);
    if (close_command) {
      PostCloseCommand(page);
    } else {
      ASSERT_TRUE(ClickButton(page, L"Cancel"));
    }
    auto box = probe.WaitForDialog();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->Caption, L"Confirmation");
    EXPECT_EQ(box->Text,
              L"Update is not complete.  If you quit now, the program will not be installed.\r\n"
              L"You may run this program again at a later time to complete the Update.\r\n"
              L"Are you sure to quit?");
    ASSERT_TRUE(ClickDialogButton(box->Window, IDOK));
    EXPECT_EQ(probe.WaitForExit(), 0u);
  }
}

TEST(ProgressQuit, CancelAnsweredCancelLetsTheRunGoOnUnchanged) {
  Program probe(SiblingPath("progress_probe.exe"));
  HWND page = probe.WaitForWindow();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(ClickButton(page, L"Cancel"));
  auto box = probe.WaitForDialog();
  ASSERT_TRUE(box);
  ASSERT_TRUE(ClickDialogButton(box->Window, IDCANCEL));

  DWORD start = GetTickCount();
  while (!HasButton(page, L"Close") && GetTickCount() - start < 15000) Sleep(50);
  std::vector<HWND> logs = FindChildren(page, L"RICHEDIT50W");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(AskedText(logs[0]), FullLog());
  ASSERT_TRUE(ClickButton(page, L"Close"));
  EXPECT_EQ(probe.WaitForExit(), 3u);
}

}  // namespace
}  // namespace sfx::test
