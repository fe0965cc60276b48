/*
 * Drives one whole update run of an installer from outside. The fixture builds setup.exe from
 * update_ and layout_ and starts it; RunToTheEnd then clicks from the setup page to the progress
 * page and reads the log. One polling loop does two jobs: it answers each file-in-use box with
 * Cancel, and it looks for a progress page that shows a Close button. A box that holds up the run
 * is therefore answered before the page is looked for again.
 */
#include "driver/installer_run.h"

#include <optional>

#include "authoring/package/package_writer.h"

namespace sfx::test {

HWND WaitForProgressPage(const Program& program, HWND setup, const std::wstring& button, DWORD timeout_ms) {
  HWND progress = nullptr;
  WaitUntil(
      [&] {
        for (HWND page : program.Windows()) {
          // A page counts only when it is not the setup page, not a dialog, and holds the button;
          // when several match, the last one enumerated is kept.
          if (page != setup && ClassName(page) != L"#32770" && FindButton(page, button) != nullptr) progress = page;
        }
        return progress != nullptr;
      },
      timeout_ms);
  return progress;
}

std::wstring LogOf(HWND progress) {
  auto logs = FindChildren(progress, L"RICHEDIT50W");
  if (logs.empty()) return L"(no log)";
  std::wstring log = AskedText(logs.front());
  // Dropping LF leaves CR alone as the line end either way: CR LF becomes CR, and a lone CR stays.
  std::erase(log, L'\n');
  return log;
}

InstallerFixture::InstallerFixture() {
  update_.ProjectName = "Product 2.0";
  update_.FormCaption = "Product Update";
  update_.ButtonCaption = "Update";
  update_.Language = 1;
  // The installer's default folder is the product folder, so a run updates the files the test puts
  // there.
  update_.DefaultDir = product_.Path();
}

std::string InstallerFixture::BuildInstaller() {
  const std::string installer = work_.File("setup.exe");
  MakeInstaller(WriteIni(PackageIni(update_, {}, layout_)), installer);
  return installer;
}

Program InstallerFixture::Start(const std::string& arguments) { return Program(BuildInstaller(), arguments); }
Program InstallerFixture::Start(const std::wstring& arguments) { return Program(BuildInstaller(), arguments); }

std::wstring InstallerFixture::RunToTheEnd(Program& program, DWORD timeout_ms) {
  HWND setup = program.WaitForWindowTitled(kInstallerCaption);
  EXPECT_NE(setup, nullptr) << "no setup page";
  if (backup_) ClickButton(setup, L"Backup the files that will be modified");
  EXPECT_TRUE(ClickButton(setup, L"Update"));
  // Counted afresh for each run.
  in_use_boxes_ = 0;
  HWND progress = nullptr;
  WaitUntil(
      [&] {
        // A timeout of 0 makes this a single look, so the same loop can keep polling for the
        // progress page too.
        if (std::optional<DialogInfo> box = program.WaitForDialog(0);
            box && box->Text.find(L"is in use by") != std::wstring::npos) {
          ++in_use_boxes_;
          ClickDialogButton(box->Window, IDCANCEL);
          // The box must be gone before the next round, or the next look would find and count it
          // again.
          WaitUntil([&] { return !IsWindow(box->Window); });
        }
        progress = WaitForProgressPage(program, setup, L"Close", 0);
        return progress != nullptr;
      },
      timeout_ms);
  EXPECT_NE(progress, nullptr) << "the run did not end";
  // After the failed expectation is recorded, an empty log is returned.
  if (progress == nullptr) return {};
  std::wstring log = LogOf(progress);
  ClickButton(progress, L"Close");
  EXPECT_EQ(program.WaitForExit(), 0u);
  return log;
}

}  // namespace sfx::test
