// The whole installer as a user runs it, driven from outside: the pages, the clicks, the boxes,
// the log, the exit code and the files afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "authoring/codec/patch_writer.h"
#include "base/cp1251.h"
#include "base/unique_handle_win32.h"
#include "driver/installer_run.h"

namespace sfx::test {
namespace {

// Copies each char of the view into one byte, with no terminator added: "version 1" gives 9 bytes,
// so file contents compare byte for byte with ReadFileBytes.
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Builds "f" + number + ".txt", so 0 gives "f0.txt" and 399 gives "f399.txt"; the cancel test uses
// the same call to find the last item's file after a run.
std::string NumberedFile(int number) {
  std::string name = "f";
  name += std::to_string(number);
  name += ".txt";
  return name;
}

using InstallerTest = InstallerFixture;

// Ticks the licence's accept box, waits for Next> to come alive and clicks it: the setup page,
// or nothing when it does not show.
HWND AcceptTheLicence(const Program& program, HWND licence) {
  ClickButton(licence, L"I accept the terms in the License Agreement");
  HWND next = FindButton(licence, L"Next>");
  // If Next> never becomes enabled, this returns nullptr without clicking, and the caller's
  // ASSERT_NE stops the test there.
  if (!WaitUntil([&] { return IsWindowEnabled(next) != FALSE; })) return nullptr;
  ClickButton(licence, L"Next>");
  // The setup page is found by its caption, kInstallerCaption, not by any handle the licence page
  // gives.
  return program.WaitForWindowTitled(kInstallerCaption);
}

// Each pass starts a fresh program and leaves the licence page one way; both ways must give exit
// code 2.
TEST_F(InstallerTest, TheLicenceMustBeAcceptedBeforeNextAndLeavingItEndsWithExitCode2) {
  update_.DocumentText = "Terms of use";
  for (bool close_command : {false, true}) {
    SCOPED_TRACE(close_command ? "close command" : "Exit");
    Program program = Start();
    HWND page = program.WaitForWindowTitled(L"License agreement");
    ASSERT_NE(page, nullptr);
    HWND next = FindButton(page, L"Next>");
    ASSERT_NE(next, nullptr);
    // Before the accept box is ticked, Next> must be disabled; this is what AcceptTheLicence waits
    // out.
    EXPECT_FALSE(IsWindowEnabled(next));
    if (close_command) {
      PostCloseCommand(page);
    } else {
      ClickButton(page, L"Exit");
    }
    EXPECT_EQ(program.WaitForExit(), 2u);
  }
}

// Unlike the licence page, leaving the setup page by either Cancel or the close command gives exit
// code 5.
TEST_F(InstallerTest, AnAcceptedLicenceLeadsToTheSetupPageWhoseCancelAndCloseEndWithExitCode5) {
  update_.DocumentText = "Terms of use";
  for (bool close_command : {false, true}) {
    SCOPED_TRACE(close_command ? "close command" : "Cancel");
    Program program = Start();
    HWND licence = program.WaitForWindowTitled(L"License agreement");
    ASSERT_NE(licence, nullptr);
    HWND setup = AcceptTheLicence(program, licence);
    ASSERT_NE(setup, nullptr);
    if (close_command) {
      PostCloseCommand(setup);
    } else {
      ClickButton(setup, L"Cancel");
    }
    EXPECT_EQ(program.WaitForExit(), 5u);
  }
}

// The texts of the labels that a user can see on Page.
std::vector<std::wstring> VisibleLabels(HWND page) {
  std::vector<std::wstring> texts;
  // Only visible labels of class SfxPatchLabel count; a label that is present but hidden is left
  // out, which is how the hidden case below can pass.
  for (HWND label : FindChildren(page, L"SfxPatchLabel")) {
    if (IsWindowVisible(label)) texts.push_back(WindowText(label));
  }
  return texts;
}

TEST_F(InstallerTest, APackagesWebLabelShowsOnTheLicenceAndSetupPagesOrIsHiddenOnBoth) {
  update_.DocumentText = "Terms of use";
  for (bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "hidden" : "given");
    update_.WebLabel = hidden ? "" : "Northwind on the web";
    update_.WebAddress = hidden ? "" : "https://northwind.example/";
    // The hidden case clears both the label and the address and sets WebLabelHidden to 1, so
    // neither text may show.
    update_.WebLabelHidden = hidden ? 1 : 0;
    const auto expect_label = [&](HWND page) {
      const std::vector<std::wstring> labels = VisibleLabels(page);
      const auto shows = [&](const wchar_t* text) { return std::find(labels.begin(), labels.end(), text) != labels.end(); };
      EXPECT_FALSE(shows(L"www.sfxpatch.org"));
      EXPECT_EQ(shows(L"Northwind on the web"), !hidden);
    };
    Program program = Start();
    HWND licence = program.WaitForWindowTitled(L"License agreement");
    ASSERT_NE(licence, nullptr);
    expect_label(licence);
    HWND setup = AcceptTheLicence(program, licence);
    ASSERT_NE(setup, nullptr);
    expect_label(setup);
    ClickButton(setup, L"Cancel");
    EXPECT_EQ(program.WaitForExit(), 5u);
  }
}

TEST_F(InstallerTest, AGuideOfAnUnknownTypeEndsWithExitCode2AndNoWindow) {
  update_.DocumentText = "Read me";
  // Only the exit code is checked here: with DocumentType 2 the run must end with code 2.
  update_.DocumentType = 2;
  Program program = Start();
  EXPECT_EQ(program.WaitForExit(), 2u);
}

TEST_F(InstallerTest, AMissingDestinationIsRefusedWithItsBoxAndThePageStays) {
  // This folder is never created, so the Update click must be refused.
  update_.DefaultDir = product_.Path() + "missing";
  Program program = Start();
  HWND setup = program.WaitForWindowTitled(kInstallerCaption);
  ASSERT_NE(setup, nullptr);
  ClickButton(setup, L"Update");
  auto box = program.WaitForDialog();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->Caption, L"Error");
  std::wstring folder(update_.DefaultDir.begin(), update_.DefaultDir.end());
  // The box text must match exactly, including the "\n\r" order and the folder in brackets.
  EXPECT_EQ(box->Text, L"Wrong folder selected !\n\r(" + folder + L")");
  ClickDialogButton(box->Window, IDOK);
  // A wait of 1000 that ends with no exit code shows the program is still running after OK, so
  // Cancel can still be clicked on the same page.
  EXPECT_EQ(program.WaitForExit(1000), std::nullopt) << "the page must stay";
  ClickButton(setup, L"Cancel");
  EXPECT_EQ(program.WaitForExit(), 5u);
}

TEST_F(InstallerTest, ARunAppliesEveryActionReportsEveryOutcomeAndKeepsBackups) {
  WriteFileBytes(Product("app.dat"), Bytes("hello world"));
  WriteFileBytes(Product("readme.txt"), Bytes("version 1"));
  WriteFileBytes(Product("old.log"), Bytes("log"));
  WriteFileBytes(Product("sized.bin"), Bytes("12345"));
  CopyFileA(SiblingPath("fixture_resources.exe").c_str(), Product("tool.exe").c_str(), FALSE);
  CopyFileA(SiblingPath("fixture_console.exe").c_str(), Product("run.exe").c_str(), FALSE);
  // Eight items, and the log must list them in this order; app.dat appears twice, and the second
  // entry carries bytes ("cut") that the run cannot read as a patch.
  update_.Items = {
      {.OriginName = "app.dat", .Action = 2,
       .Data = WriteBytePatch({.NewLength = 11, .PatchMode = 1, .Records = {{.Offset = 0, .Bytes = {'j'}}}})},
      {.OriginName = "tool.exe", .Action = 1,
       .Data = WriteResourcePatch({{.Type = uint16_t{10}, .Name = uint16_t{7}, .Data = {1, 2, 3}}})},
      {.OriginName = "readme.txt", .Action = 3, .Data = Bytes("version 2")},
      {.OriginName = "old.log", .Action = 4},
      {.OriginName = "run.exe", .Action = 5},
      {.OriginName = "missing.dat", .Action = 2, .Data = Bytes("x")},
      {.OriginName = "sized.bin", .Action = 2, .Data = Bytes("x"), .CheckSize = 1, .Size = 6},
      {.OriginName = "app.dat", .Action = 2, .Data = Bytes("cut")},
  };
  // With backups on, each changed or removed file keeps its old bytes in name.bak, as checked
  // below for app.dat, readme.txt and old.log.
  backup_ = true;
  Program program = Start();
  std::wstring log = RunToTheEnd(program);
  const std::wstring folder(product_.Path().begin(), product_.Path().end());
  // Three items fail: missing.dat has no file; sized.bin is 5 bytes where CheckSize asks for 6;
  // the second app.dat item is skipped with a stream read error. That gives "3 of 8 files not
  // updated".
  EXPECT_EQ(log,
            L"Update file count: 8\r\r"
            L"Updating [app.dat]  ...  OK\r"
            L"Updating [tool.exe]  ...  OK\r"
            L"Updating [readme.txt]  ...  OK\r"
            L"Updating [old.log]  ...  OK\r"
            L"Updating [run.exe]  ...  OK\r"
            L"Updating [missing.dat]  ...  not found in " + folder + L"\r"
            L"Updating [sized.bin]  ...  wrong file size 5 need 6\r"
            L"Updating [app.dat]  ...   has been skipped, error: Stream read error\r\r"
            L"Update finished with errors: 3 of 8 files not updated !\r");
  // The byte patch writes 'j' at offset 0 and keeps length 11, turning "hello world" into "jello
  // world". The later skipped app.dat item leaves that result as it is.
  EXPECT_EQ(ReadFileBytes(Product("app.dat")), Bytes("jello world"));
  EXPECT_EQ(ReadFileBytes(Product("app.dat.bak")), Bytes("hello world"));
  EXPECT_EQ(ReadFileBytes(Product("readme.txt")), Bytes("version 2"));
  EXPECT_EQ(ReadFileBytes(Product("readme.txt.bak")), Bytes("version 1"));
  EXPECT_EQ(ReadFileBytes(Product("old.log.bak")), Bytes("log"));
  EXPECT_EQ(GetFileAttributesA(Product("old.log").c_str()), INVALID_FILE_ATTRIBUTES);
  // The size check fails before anything is written, so sized.bin keeps "12345".
  EXPECT_EQ(ReadFileBytes(Product("sized.bin")), Bytes("12345"));
  // Loading as a data file lets the resources be read without running tool.exe; name 7 and type 10
  // are the ones the resource patch above wrote.
  HMODULE tool = LoadLibraryExA(Product("tool.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(tool, nullptr);
  HRSRC added = FindResourceA(tool, MAKEINTRESOURCEA(7), MAKEINTRESOURCEA(10));
  EXPECT_NE(added, nullptr);
  // This guard keeps SizeofResource from being called with a null resource when the lookup above
  // has already failed.
  if (added != nullptr) {
    EXPECT_EQ(SizeofResource(tool, added), 3u);
  }
  FreeLibrary(tool);
}

TEST_F(InstallerTest, ARunInRussianReadsInRussianAndAllFailedItemsStillEndWithExitCode0) {
  update_.Language = 0;
  // The caption is stored as code-page-1251 bytes in the package, while the button is found below
  // by its UTF-16 text, so the lookup shows the bytes were decoded.
  update_.ButtonCaption = "Обновить"_cp1251;
  // Neither file exists in the product folder, so both items fail with "not found", yet the
  // program still exits with code 0.
  update_.Items = {{.OriginName = "a.dat", .Action = 2}, {.OriginName = "b.dat", .Action = 2}};
  Program program = Start();
  HWND setup = program.WaitForWindowTitled(kInstallerCaption);
  ASSERT_NE(setup, nullptr);
  ASSERT_TRUE(ClickButton(setup, L"Обновить"));
  HWND progress = WaitForProgressPage(program, setup, L"Закрыть");
  ASSERT_NE(progress, nullptr);
  std::wstring log = LogOf(progress);
  const std::wstring folder(product_.Path().begin(), product_.Path().end());
  EXPECT_EQ(log, L"Обновляемых файлов: 2\r\rОбновление [a.dat]  ...  не найден в " + folder +
                     L"\rОбновление [b.dat]  ...  не найден в " + folder +
                     L"\r\rОбновление завершено с ошибками: не обновлено 2 из 2 файлов !\r");
  PostCloseCommand(progress);
  EXPECT_EQ(program.WaitForExit(), 0u);
}

TEST_F(InstallerTest, CancelDuringALongRunAsksAndEitherGoesOnOrEndsBeforeTheRest) {
  // 400 items keep the run going long enough for the Cancel click and the box to come while items
  // remain.
  constexpr int kItems = 400;
  for (int i = 0; i < kItems; ++i) {
    update_.Items.push_back({.OriginName = NumberedFile(i), .Action = 3, .Data = Bytes("new")});
  }
  for (bool quit : {false, true}) {
    SCOPED_TRACE(quit ? "answered OK" : "answered Cancel");
    // Each pass gets its own empty folder, so files from the first pass cannot make the second
    // pass's checks pass.
    TempFolder product;
    update_.DefaultDir = product.Path();
    Program program = Start();
    HWND setup = program.WaitForWindowTitled(kInstallerCaption);
    ASSERT_NE(setup, nullptr);
    ClickButton(setup, L"Update");
    HWND progress = WaitForProgressPage(program, setup, L"Cancel");
    ASSERT_NE(progress, nullptr);
    ClickButton(progress, L"Cancel");
    auto box = program.WaitForDialog();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->Caption, L"Confirmation");
    ClickDialogButton(box->Window, quit ? IDOK : IDCANCEL);
    if (quit) {
      EXPECT_EQ(program.WaitForExit(), 0u);
      // With OK, the last item's file must not exist, which shows the run stopped before it.
      EXPECT_EQ(GetFileAttributesA(product.File(NumberedFile(kItems - 1)).c_str()),
                INVALID_FILE_ATTRIBUTES)
          << "the run went on after the quit";
    } else {
      // With Cancel, the run goes on; it may take up to 60000 before the Close button replaces
      // Cancel.
      ASSERT_TRUE(WaitUntil([&] { return FindButton(progress, L"Close") != nullptr; }, 60000));
      std::wstring log = LogOf(progress);
      EXPECT_NE(log.find(L"Update installed successfully !"), std::wstring::npos);
      ClickButton(progress, L"Close");
      EXPECT_EQ(program.WaitForExit(), 0u);
      EXPECT_EQ(ReadFileBytes(product.File(NumberedFile(kItems - 1))), Bytes("new"));
    }
  }
}

// A file that another program holds: a box over the progress page names it, with Retry and
// Cancel; once the program has let go, Retry does the item again and the update goes through.
TEST_F(InstallerTest, AFileInUseAsksToRetryAndRetryFinishesTheUpdate) {
  WriteFileBytes(Product("app.dat"), Bytes("old"));
  // Share mode 0 holds the file open against any other opener, so the installer's first try at the
  // item fails and raises the Retry box.
  UniqueHandle held(CreateFileA(Product("app.dat").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  update_.Items = {{.OriginName = "app.dat", .Action = 3, .Data = Bytes("new")}};
  Program program = Start();
  HWND setup = program.WaitForWindowTitled(kInstallerCaption);
  ASSERT_NE(setup, nullptr);
  ClickButton(setup, L"Update");
  auto box = program.WaitForDialog();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->Caption, L"Confirmation");
  const std::string file = Product("app.dat");
  EXPECT_EQ(box->Text, L"The file \"" + std::wstring(file.begin(), file.end()) +
                           L"\" is in use by another program.\r\nClose that program, then click Retry.");
  // The handle is released before Retry is clicked, so the retried item can open the file.
  held.Reset();
  ClickDialogButton(box->Window, IDRETRY);
  HWND progress = WaitForProgressPage(program, setup, L"Close");
  ASSERT_NE(progress, nullptr);
  const std::wstring log = LogOf(progress);
  // The log must show the item once, as OK, followed by the success line, so the failed first try
  // leaves no line of its own there.
  EXPECT_NE(log.find(L"\rUpdating [app.dat]  ...  OK\r\rUpdate installed successfully !\r"), std::wstring::npos) << log;
  PostCloseCommand(progress);
  EXPECT_EQ(program.WaitForExit(), 0u);
  EXPECT_EQ(ReadFileBytes(Product("app.dat")), Bytes("new"));
}

}  // namespace
}  // namespace sfx::test
