// The page flow's progress step in this process, with runs of the test's own: a failure that
// leaves the run is written to the log after two blank lines, the page becomes closable, and
// the step ends with the normal exit code; so it does when something fails while the finished
// page is up. The page is read and closed from a helper thread while the step's loop runs.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <optional>
#include <thread>

#include "base/colours.h"
#include "base/error.h"
#include "base/language.h"
#include "common/page_tables.h"
#include "driver/page_reading.h"
#include "flow/page_flow_win32.h"
#include "flow/run_log_win32.h"
#include "ui/application_win32.h"
#include "ui/widgets/window_win32.h"

namespace sfx::test {
namespace {

const UiModule ui_module;

constexpr const wchar_t* kCaption = L"Product Update";

HWND ProgressPageWindow() { return FindWindowW(nullptr, kCaption); }

HWND LogWindow(HWND page) {
  std::vector<HWND> logs = FindChildren(page, L"RICHEDIT50W");
  return logs.empty() ? nullptr : logs[0];
}

// What a helper thread saw of the finished page before it clicked Close.
struct FinishedPage {
  std::wstring log;
  COLORREF blank_colour = 0;  // of the blank that ends the run's last line
  COLORREF error_colour = 0;
};

class PageFlowTest : public ::testing::Test {
 protected:
  void SetUp() override { SetInterfaceLanguage(kEnglish); }

  // Waits for the page's Close button, reads the log and clicks Close.
  void CloseWhenFinished(FinishedPage& seen, std::size_t blank_at, std::size_t error_at) {
    helper_ = std::thread([&seen, blank_at, error_at, this] {
      HWND close = nullptr;
      WaitUntil([&] { return ProgressPageWindow() != nullptr && (close = FindButton(ProgressPageWindow(), L"Close")) != nullptr; });
      if (close == nullptr) return;
      HWND log = LogWindow(ProgressPageWindow());
      seen.log = WindowText(log);
      seen.blank_colour = CharColourAt(log, static_cast<LONG>(blank_at));
      seen.error_colour = CharColourAt(log, static_cast<LONG>(error_at));
      closed_ = PostMessageW(close, BM_CLICK, 0, 0) != FALSE;
    });
  }

  void TearDown() override {
    if (helper_.joinable()) helper_.join();
  }

  TUpdateFile update_ = TableDescription();
  std::thread helper_;
  std::atomic<bool> closed_ = false;
};

TEST_F(PageFlowTest, AFailureThatLeavesTheRunIsLoggedAndTheProgramEndsNormallyOnceClosed) {
  auto failing_run = [](const TUpdateFile&, RunDisplay& display) {
    display.LogText(MixedText::Ui("Updating ["), White);
    display.LogText(MixedText::System("a.bin"), Lilac);
    throw Error("Cannot write the log");
  };
  FinishedPage seen;
  const std::wstring run_part = L"Updating [a.bin";
  CloseWhenFinished(seen, run_part.size(), run_part.size() + 4);
  unsigned exit_code = 99;
  EXPECT_NO_THROW(exit_code = RunProgressStep(update_, failing_run));
  helper_.join();
  EXPECT_TRUE(closed_) << "the page never offered Close";
  EXPECT_EQ(exit_code, 0u);
  EXPECT_EQ(seen.log, run_part + L" \r\n \r\nError: Cannot write the log\r\nOperation canceled, and Update is incomplete\r\n");
  EXPECT_EQ(seen.blank_colour, Lilac) << "the blank lines keep the colour last used";
  EXPECT_EQ(seen.error_colour, White);
  EXPECT_EQ(ProgressPageWindow(), nullptr) << "the page is released";
}

TEST_F(PageFlowTest, TheLogFileGetsTheSameLinesAsThePageEachWhenItIsComplete) {
  TempFolder folder;
  const std::string path = folder.File("update.log");
  std::optional<RunLogFile> log_file;
  log_file.emplace(Wide(path));
  auto failing_run = [&](const TUpdateFile&, RunDisplay& display) {
    display.LogLine(MixedText::Ui("Update file count: 1"), White);
    display.LogText(MixedText::Ui("Updating ["), White);
    display.LogText(MixedText::System("a.bin"), Lilac);
    EXPECT_EQ(ReadFileBytes(path).size(), 3u + 22u) << "a line reaches the file once it is complete";
    throw Error("System Error.  Code: 5.\r\nAccess is denied");
  };
  FinishedPage seen;
  CloseWhenFinished(seen, 0, 0);
  EXPECT_EQ(RunProgressStep(update_, failing_run, &*log_file), 0u);
  helper_.join();
  log_file.reset();
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  const std::string expected =
      "\xEF\xBB\xBF"
      "Update file count: 1\r\n"
      "Updating [a.bin \r\n"
      " \r\n"
      "Error: System Error.  Code: 5.\r\n"
      "Access is denied\r\n"
      "Operation canceled, and Update is incomplete\r\n";
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
  std::wstring file_text(expected.begin() + 3, expected.end());
  std::erase(file_text, L'\n');
  std::erase(seen.log, L'\n');
  EXPECT_EQ(seen.log, file_text);
}

// A window procedure's failure reaches the page's loop (as a kept failure) while the finished
// page waits to be closed.
void CALLBACK FailOnceTheCloseButtonShows(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND page = ProgressPageWindow();
  if (page == nullptr || FindButton(page, L"Close") == nullptr) return;
  KillTimer(nullptr, timer);
  KeepFailure(std::make_exception_ptr(Error("A handler of the finished page failed")));
}

TEST_F(PageFlowTest, WhateverFailsWhileTheFinishedPageIsUpTheProgramEndsNormally) {
  for (bool run_failed : {false, true}) {
    SCOPED_TRACE(run_failed ? "after a failed run" : "after a run that returned");
    auto run = [run_failed](const TUpdateFile&, RunDisplay& display) {
      display.LogLine(MixedText::Ui("Update installed successfully !"), White);
      SetTimer(nullptr, 0, 10, FailOnceTheCloseButtonShows);
      if (run_failed) throw Error("The run failed");
    };
    unsigned exit_code = 99;
    EXPECT_NO_THROW(exit_code = RunProgressStep(update_, run));
    EXPECT_EQ(exit_code, 0u);
    EXPECT_EQ(ProgressPageWindow(), nullptr) << "the page is released";
  }
}

}  // namespace
}  // namespace sfx::test
