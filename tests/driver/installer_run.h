#pragma once
// A whole installer run as a user makes it, driven from outside: a product folder, a package
// for it, the installer that carries the package, and the way from the setup page to the
// closed progress page with the log read on the way.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "authoring/manifest/update_source.h"
#include "authoring/package/package_writer.h"
#include "driver/driver.h"

namespace sfx::test {

// The caption the fixture's packages give the installer's pages.
inline constexpr const wchar_t* kInstallerCaption = L"Product Update";

// The progress page once it shows a button reading Button: a page of the program (no message
// box) other than the setup page. Null when none comes.
HWND WaitForProgressPage(const Program& program, HWND setup, const std::wstring& button,
                         DWORD timeout_ms = 15000);

// The progress page's log with its line ends as CR alone: the rich edit answers with CR or with
// CR LF, depending on its version.
std::wstring LogOf(HWND progress);

class InstallerFixture : public ::testing::Test {
 protected:
  InstallerFixture();

  std::string Product(const std::string& name) const { return product_.File(name); }

  // Builds the installer for update_ (setup.exe in work_) and returns its path.
  std::string BuildInstaller();
  // Builds the installer for update_ and starts it with Arguments; the caller drives it.
  Program Start(const std::string& arguments = "");
  Program Start(const std::wstring& arguments);

  // From the setup page to the closed progress page: ticks the backup box when backup_ is set,
  // starts the update, waits for the run to end, reads the log, closes the page and expects
  // exit code 0. Returns the log. Meanwhile every box that asks to retry a file in use is
  // answered Cancel and counted in in_use_boxes_.
  std::wstring RunToTheEnd(Program& program, DWORD timeout_ms = 15000);

  TempFolder work_;
  TempFolder product_;
  UpdateSource update_;
  ItemLayout layout_ = ItemLayout::Sections;  // how the package keeps update_'s items
  bool backup_ = false;
  int in_use_boxes_ = 0;
};

}  // namespace sfx::test
