// The installer run by an administrator: without pages (/S) and with its exit codes, with a log
// file (/LOG) in runs with and without pages, the command line's errors and help, and one copy
// of an installer at a time. The silent runs are never touched: no window is looked for or
// answered, only the exit code, the files and the log file are read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "authoring/package/package_writer.h"
#include "authoring/pe/pe_embed.h"
#include "base/cp1251.h"
#include "driver/installer_run.h"
#include "driver/links.h"
#include "ui/widgets/gdi_objects_win32.h"

namespace sfx::test {
namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::string NumberedFile(int number) { return "f" + std::to_string(number) + ".txt"; }

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The log file's lines, read as UTF-8; each must end with CR LF. Fails the test when the file
// does not start with the byte order mark or ends in the middle of a line.
std::vector<std::wstring> LogFileLines(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  std::string text(bytes.begin(), bytes.end());
  EXPECT_TRUE(text.starts_with(kByteOrderMark)) << "no UTF-8 byte order mark";
  if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
  std::wstring wide(text.size(), L'\0');
  wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                                           static_cast<int>(text.size()), wide.data(),
                                                           static_cast<int>(wide.size()))));
  EXPECT_EQ(wide.empty(), text.empty()) << "not UTF-8";
  std::vector<std::wstring> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = wide.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
    lines.push_back(wide.substr(start, end - start));
  }
  EXPECT_EQ(start, wide.size()) << "the file ends in the middle of a line";
  return lines;
}

// The log file in its parts: the opening lines (up to the blank line that ends them), the
// run's own lines, and the closing lines (the end time and the exit code) when the process
// ended on its own.
struct LogParts {
  std::vector<std::wstring> Header;
  std::vector<std::wstring> Lines;
  std::vector<std::wstring> Footer;
};

LogParts ReadLogParts(const std::string& path) {
  const std::vector<std::wstring> all = LogFileLines(path);
  LogParts parts;
  const auto header_end = std::find(all.begin(), all.end(), L"");
  EXPECT_NE(header_end, all.end()) << "no opening lines";
  if (header_end == all.end()) return parts;
  parts.Header.assign(all.begin(), header_end);
  parts.Lines.assign(header_end + 1, all.end());
  std::vector<std::wstring>& lines = parts.Lines;
  const std::size_t size = lines.size();
  if (size >= 3 && lines[size - 3].empty() &&
      (lines[size - 2].starts_with(L"Finished: ") || lines[size - 2].starts_with(L"Окончание: "))) {
    parts.Footer.assign(lines.end() - 2, lines.end());
    lines.resize(size - 3);
  }
  return parts;
}

// The exit code that the closing lines give, as it stands after the label; "(none)" without
// them.
std::wstring LoggedExitCode(const LogParts& parts) {
  if (parts.Footer.size() != 2) return L"(none)";
  const std::wstring& line = parts.Footer.back();
  return line.substr(line.find(L": ") + 2);
}

// Where the description of each line of the usage box begins, in the message font that a box
// shows its text in (tabs stop every eight average character widths); a line without a tab
// has none.
std::vector<int> DescriptionStarts(const std::wstring& text) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  EXPECT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
  const Font font(CreateFontIndirectW(&metrics.lfMessageFont));
  const MemoryDc dc(nullptr);
  const ScopedSelect selected(dc.Get(), font.Get());
  std::vector<int> starts;
  std::size_t start = 0;
  for (std::size_t end = 0; end != std::wstring::npos; start = end + 2) {
    end = text.find(L"\r\n", start);
    const std::wstring line = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    const std::size_t tab = line.find(L'\t');
    if (tab == std::wstring::npos) continue;
    const std::size_t description = line.find_first_not_of(L'\t', tab);
    starts.push_back(LOWORD(GetTabbedTextExtentW(dc.Get(), line.c_str(), static_cast<int>(description), 0, nullptr)));
  }
  return starts;
}

// The local time now as the log writes it.
std::wstring LocalTimeText() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  wchar_t text[32];
  std::swprintf(text, 32, L"%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                now.wSecond);
  return text;
}

// "Windows 10.0.19045" as the system reports it to any program.
std::wstring WindowsVersionText() {
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  auto get_version = reinterpret_cast<RtlGetVersionFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  if (get_version == nullptr || get_version(&info) != 0) return L"(unknown)";
  return L"Windows " + std::to_wstring(info.dwMajorVersion) + L"." + std::to_wstring(info.dwMinorVersion) + L"." +
         std::to_wstring(info.dwBuildNumber);
}

class SilentTest : public InstallerFixture {
 protected:
  SilentTest() {
    WriteFileBytes(Product("app.dat"), Bytes("version 1"));
    update_.Items = {{.OriginName = "app.dat", .Action = 3, .Data = Bytes("version 2")}};
  }

  // Starts the installer with Arguments and waits for its exit code, touching nothing.
  DWORD RunSilently(const std::string& arguments) {
    Program program = Start(arguments);
    std::optional<DWORD> code = program.WaitForExit(30000);
    EXPECT_TRUE(code) << "a silent run is waiting for something";
    return code.value_or(99);
  }

  bool Updated() { return ReadFileBytes(Product("app.dat")) == Bytes("version 2"); }
  bool BackedUp() { return GetFileAttributesA(Product("app.dat.bak").c_str()) != INVALID_FILE_ATTRIBUTES; }

  std::string LogPath() const { return work_.File("update.log"); }
  std::string LogSwitch() const { return "\"/LOG=" + LogPath() + "\""; }
};

TEST_F(SilentTest, EveryItemOkEndsWith0AndAFailedOrSkippedOneWith3) {
  WriteFileBytes(Product("sized.bin"), Bytes("12345"));
  update_.Items.push_back({.OriginName = "sized.bin", .Action = 4, .CheckSize = 1, .Size = 5});
  EXPECT_EQ(RunSilently("/S"), 0u);
  EXPECT_TRUE(Updated());
  EXPECT_EQ(GetFileAttributesA(Product("sized.bin").c_str()), INVALID_FILE_ATTRIBUTES);

  for (const auto& [name, item] : {
           std::pair{"missing", UpdateItemSource{.OriginName = "missing.dat", .Action = 2, .Data = Bytes("x")}},
           std::pair{"wrong size", UpdateItemSource{.OriginName = "app.dat", .Action = 4, .CheckSize = 1, .Size = 1}},
           std::pair{"failed", UpdateItemSource{.OriginName = "app.dat", .Action = 2, .Data = Bytes("cut")}},
       }) {
    SCOPED_TRACE(name);
    WriteFileBytes(Product("app.dat"), Bytes("version 1"));
    update_.Items = {item, {.OriginName = "app.dat", .Action = 3, .Data = Bytes("version 2")}};
    EXPECT_EQ(RunSilently("/S"), 3u);
    EXPECT_TRUE(Updated()) << "the run goes on after an item that is not updated";
  }
}

TEST_F(SilentTest, ALicenceCountsAsAcceptedOnlyWithAcceptElseExitCode2) {
  update_.DocumentText = "Terms of use";
  EXPECT_EQ(RunSilently("/S"), 2u);
  EXPECT_FALSE(Updated());
  EXPECT_EQ(RunSilently("/S /ACCEPT"), 0u);
  EXPECT_TRUE(Updated());

  // A user guide asks for nothing; a document of a type the pages cannot show stops the run as
  // it stops one with pages.
  update_.DocumentType = 1;
  EXPECT_EQ(RunSilently("/S"), 0u);
  update_.DocumentType = 2;
  EXPECT_EQ(RunSilently("/S /ACCEPT"), 2u);
}

TEST_F(SilentTest, TheDestinationIsTheGivenFolderOrThePackagesAndAMissingOneEndsWith5) {
  update_.DefaultDir = product_.Path() + "missing";
  EXPECT_EQ(RunSilently("/S"), 5u);
  EXPECT_EQ(RunSilently("\"/D=" + product_.Path() + "gone\\\" /S"), 5u);
  EXPECT_FALSE(Updated());
  EXPECT_EQ(RunSilently("/S \"/D=" + product_.Path() + "\""), 0u);  // a quoted folder may end with a backslash
  EXPECT_TRUE(Updated());

  // A blank DefaultDir means the installer's own folder, as on the setup page.
  update_.DefaultDir = " ";
  WriteFileBytes(work_.File("app.dat"), Bytes("version 1"));
  EXPECT_EQ(RunSilently("/S"), 0u);
  EXPECT_EQ(ReadFileBytes(work_.File("app.dat")), Bytes("version 2"));
}

TEST_F(SilentTest, BackupsFollowTheSwitchElseThePackage) {
  struct Case {
    const char* arguments;
    uint8_t package_backup;
    bool backed_up;
  };
  for (auto [arguments, package_backup, backed_up] : {
           Case{"/S", 0, false},
           Case{"/S", 1, true},
           Case{"/S /BACKUP", 0, true},
           Case{"/S /BACKUP=0", 1, false},
       }) {
    SCOPED_TRACE(std::string(arguments) + ", package " + std::to_string(package_backup));
    WriteFileBytes(Product("app.dat"), Bytes("version 1"));
    DeleteFileA(Product("app.dat.bak").c_str());
    update_.Compress = package_backup;
    EXPECT_EQ(RunSilently(arguments), 0u);
    EXPECT_TRUE(Updated());
    EXPECT_EQ(BackedUp(), backed_up);
  }
}

TEST_F(SilentTest, BadArgumentsEndWith1AndTheMessageInTheLogFile) {
  EXPECT_EQ(RunSilently("/S /X"), 1u);
  EXPECT_EQ(RunSilently("/S /BACKUP=2 " + LogSwitch()), 1u);
  EXPECT_EQ(ReadLogParts(LogPath()).Lines,
            (std::vector<std::wstring>{L"Invalid command-line argument: /BACKUP=2", L"Start with /? to see the arguments."}));
  EXPECT_EQ(RunSilently("/S /D=C:\\ " + LogSwitch() + " /D=C:\\Windows\\"), 1u);
  EXPECT_EQ(ReadLogParts(LogPath()).Lines,
            (std::vector<std::wstring>{L"Invalid command-line argument: /D=C:\\Windows\\", L"/D may be given only once.",
                                       L"Start with /? to see the arguments."}));
  EXPECT_FALSE(Updated());
  // A log file that cannot be made is a bad argument too.
  EXPECT_EQ(RunSilently("/S \"/LOG=" + product_.Path() + "no folder\\update.log\""), 1u);
  EXPECT_FALSE(Updated());
}

// The log may be asked for in a folder that others can write: a hard link planted there gives
// way to the log, a symbolic link is refused, and the file they lead to is neither cut nor
// written.
TEST_F(SilentTest, ALinkPlantedAtTheLogsNameIsNeverWrittenThrough) {
  const std::string outside = work_.File("victim.txt");
  WriteFileBytes(outside, Bytes("not to be cut"));
  ASSERT_TRUE(CreateHardLinkA(product_.File("hard.log").c_str(), outside.c_str(), nullptr));
  EXPECT_EQ(RunSilently("/S \"/LOG=" + product_.File("hard.log") + "\""), 0u);
  EXPECT_EQ(ReadLogParts(product_.File("hard.log")).Lines.back(), L"Update installed successfully !");
  EXPECT_TRUE(Updated());
  WriteFileBytes(Product("app.dat"), Bytes("version 1"));
  const std::string why = MakeSymbolicLink(product_.File("soft.log"), outside, false);
  ASSERT_EQ(why, "");
  EXPECT_EQ(RunSilently("/S \"/LOG=" + product_.File("soft.log") + "\""), 1u);
  EXPECT_FALSE(Updated());
  EXPECT_EQ(ReadFileBytes(outside), Bytes("not to be cut"));
}

TEST_F(SilentTest, AnUnreadablePackageEndsWith1WithoutABox) {
  Program program(SiblingPath("sfxpatch.exe"), "/S " + LogSwitch());
  EXPECT_EQ(program.WaitForExit(30000), 1u);
  const LogParts log = ReadLogParts(LogPath());
  EXPECT_EQ(log.Lines, std::vector<std::wstring>{L"Exception: Resource LR4 not found"});
  // Without a package there is no product and no destination to name.
  ASSERT_EQ(log.Header.size(), 4u);
  EXPECT_EQ(log.Header[0], L"Installer: sfxpatch.exe 1.0.0.0");
  EXPECT_EQ(log.Header[1], L"Arguments: /S " + Wide(LogSwitch()));
  EXPECT_EQ(LoggedExitCode(log), L"1");
}

TEST_F(SilentTest, WithoutSABadArgumentGivesOneBoxNamingItAndHelpShowsTheUsage) {
  update_.Language = 0;
  Program bad = Start("/S2");
  auto box = bad.WaitForDialog();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->Caption, L"Ошибка");
  EXPECT_EQ(box->Text, L"Неверный параметр командной строки: /S2\r\nСписок параметров: запустите с параметром /?");
  ClickDialogButton(box->Window, IDOK);
  EXPECT_EQ(bad.WaitForExit(), 1u);

  const std::string log_file = product_.Path() + "no folder\\update.log";
  Program no_log = Start("\"/LOG=" + log_file + "\"");
  box = no_log.WaitForDialog();
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->Text.starts_with(L"Неверный параметр командной строки: /LOG=" + Wide(log_file) +
                                    L"\r\nCannot open file \"" + Wide(log_file) + L"\". "))
      << box->Text;
  ClickDialogButton(box->Window, IDOK);
  EXPECT_EQ(no_log.WaitForExit(), 1u);

  for (int32_t language : {1, 0}) {
    update_.Language = language;
    Program help = Start("/?");
    box = help.WaitForDialog();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->Caption, language == 1 ? L"Command line" : L"Параметры командной строки");
    EXPECT_TRUE(box->Text.starts_with(L"/S\t")) << box->Text;
    EXPECT_NE(box->Text.find(language == 1 ? L"\tthe destination folder does not exist"
                                           : L"\tпапка для установки не существует"),
              std::wstring::npos)
        << box->Text;
    const std::vector<int> starts = DescriptionStarts(box->Text);
    // The switches' seven lines (one is the second line of /BACKUP) and the seven exit codes.
    // Each section's descriptions start at one column, the exit codes' nearer: a box wraps
    // its long lines.
    ASSERT_EQ(starts.size(), 14u) << box->Text;
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(starts[i], starts.front()) << box->Text;
    for (std::size_t i = 7; i < 14; ++i) EXPECT_EQ(starts[i], starts[7]) << box->Text;
    EXPECT_LT(starts[7], starts.front()) << box->Text;
    ClickDialogButton(box->Window, IDOK);
    EXPECT_EQ(help.WaitForExit(), 0u);
  }
  EXPECT_FALSE(Updated());
}

TEST_F(SilentTest, ASecondCopyOfTheSameInstallerSaysSoAndEndsWith4) {
  const std::string installer = BuildInstaller();
  const std::string other_name = work_.File("setup copy.exe");
  ASSERT_TRUE(CopyFileA(installer.c_str(), other_name.c_str(), FALSE));
  Program first(installer);
  HWND setup = first.WaitForWindowTitled(kInstallerCaption);
  ASSERT_NE(setup, nullptr);

  Program silent(other_name, "/S " + LogSwitch());
  EXPECT_EQ(silent.WaitForExit(30000), 4u);
  const LogParts log = ReadLogParts(LogPath());
  EXPECT_EQ(log.Lines, std::vector<std::wstring>{L"This update is already running. Wait until it has finished."});
  EXPECT_EQ(LoggedExitCode(log), L"4");
  EXPECT_FALSE(Updated());

  Program second(installer);
  auto box = second.WaitForDialog();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->Caption, L"Error");
  EXPECT_EQ(box->Text, L"This update is already running. Wait until it has finished.");
  ClickDialogButton(box->Window, IDOK);
  EXPECT_EQ(second.WaitForExit(), 4u);

  // An installer of another package is not held back.
  update_.ProjectName = "Another product";
  const std::string another = work_.File("another.exe");
  MakeInstaller(WriteIni(PackageIni(update_)), another);
  Program other_package(another, "/S");
  EXPECT_EQ(other_package.WaitForExit(30000), 0u);
  EXPECT_TRUE(Updated());

  PostCloseCommand(setup);
  EXPECT_EQ(first.WaitForExit(), 5u);
  // Once the first copy has ended, the installer runs again.
  EXPECT_EQ(RunSilently("/S"), 0u);
}

TEST_F(SilentTest, TheLogFileHoldsTheLogsLinesAsUtf8InEitherLanguage) {
  WriteFileBytes(Product("sized.bin"), Bytes("12345"));
  update_.Items.push_back({.OriginName = "missing.dat", .Action = 2, .Data = Bytes("x")});
  update_.Items.push_back({.OriginName = "sized.bin", .Action = 2, .Data = Bytes("x"), .CheckSize = 1, .Size = 6});
  const std::wstring folder = Wide(product_.Path());
  EXPECT_EQ(RunSilently("/S " + LogSwitch()), 3u);
  EXPECT_EQ(ReadLogParts(LogPath()).Lines, (std::vector<std::wstring>{
                                         L"Update file count: 3",
                                         L"",
                                         L"Updating [app.dat]  ...  OK",
                                         L"Updating [missing.dat]  ...  not found in " + folder,
                                         L"Updating [sized.bin]  ...  wrong file size 5 need 6",
                                         L"",
                                         L"Update finished with errors: 2 of 3 files not updated !",
                                     }));

  // Interface texts are read in the interface language's code page, and so are a Russian
  // package's file names: "файл.txt" reaches its file and shows as it is under CP1252 too.
  update_.Language = 0;
  if (const char* code_page = std::getenv("SFX_EXPECT_ACP")) {
    EXPECT_EQ(GetACP(), std::stoul(code_page));
  }
  const std::string cyrillic_name("файл.txt"_cp1251);
  update_.Items = {update_.Items[0], {.OriginName = cyrillic_name, .Action = 3, .Data = Bytes("new")}};
  EXPECT_EQ(RunSilently("/S " + LogSwitch()), 0u);
  EXPECT_EQ(ReadLogParts(LogPath()).Lines, (std::vector<std::wstring>{
                                         L"Обновляемых файлов: 2",
                                         L"",
                                         L"Обновление [app.dat]  ...  OK",
                                         L"Обновление [файл.txt]  ...  OK",
                                         L"",
                                         L"Файлы успешно обновлены !",
                                     }))
      << "the file is made anew for each run";
  EXPECT_EQ(GetFileAttributesW((Wide(product_.Path()) + L"файл.txt").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u)
      << "the file has its Cyrillic name";

  update_.DocumentText = "Terms of use";
  EXPECT_EQ(RunSilently("/S " + LogSwitch()), 2u);
  EXPECT_EQ(ReadLogParts(LogPath()).Lines,
            std::vector<std::wstring>{L"Лицензионное соглашение не принято: нет параметра /ACCEPT"});
  update_.DocumentText.clear();
  EXPECT_EQ(RunSilently("/S /D=C:\\nowhere\\ " + LogSwitch()), 5u);
  EXPECT_EQ(ReadLogParts(LogPath()).Lines,
            std::vector<std::wstring>{L"Папка для установки не существует: C:\\nowhere\\"});
}

TEST_F(SilentTest, WithPagesTheLogFileHoldsWhatThePageShows) {
  update_.Language = 0;
  update_.ButtonCaption = "Обновить"_cp1251;
  update_.Items.push_back({.OriginName = "missing.dat", .Action = 2, .Data = Bytes("x")});
  // The folder given replaces the package's on the setup page.
  update_.DefaultDir = product_.Path() + "missing\\";
  Program program = Start(LogSwitch() + " \"/D=" + product_.Path() + "\"");
  HWND setup = program.WaitForWindowTitled(kInstallerCaption);
  ASSERT_NE(setup, nullptr);
  const std::vector<HWND> edits = FindChildren(setup, L"Edit");
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(AskedText(edits.front()), Wide(product_.Path()));
  ASSERT_TRUE(ClickButton(setup, L"Обновить"));
  HWND progress = WaitForProgressPage(program, setup, L"Закрыть");
  ASSERT_NE(progress, nullptr);
  const std::wstring page_log = LogOf(progress);
  const std::wstring folder = Wide(product_.Path());
  EXPECT_EQ(page_log, L"Обновляемых файлов: 2\r\rОбновление [app.dat]  ...  OK\rОбновление [missing.dat]  ...  не найден в " +
                          folder + L"\r\rОбновление завершено с ошибками: не обновлено 1 из 2 файлов !\r");
  PostCloseCommand(progress);
  EXPECT_EQ(program.WaitForExit(), 0u) << "a log file changes no exit code";
  const LogParts log = ReadLogParts(LogPath());
  std::wstring file_log;
  for (const std::wstring& line : log.Lines) file_log += line + L"\r";
  EXPECT_EQ(file_log, page_log);
  // Written before the setup page: the folder that the page offered.
  EXPECT_NE(std::find(log.Header.begin(), log.Header.end(), L"Папка для установки: " + folder), log.Header.end());
  EXPECT_EQ(LoggedExitCode(log), L"0");
}

TEST_F(SilentTest, AKilledRunLeavesTheLinesOfTheItemsItDid) {
  constexpr int kItems = 3000;
  update_.Items.clear();
  for (int i = 0; i < kItems; ++i) {
    update_.Items.push_back({.OriginName = NumberedFile(i), .Action = 3, .Data = Bytes("new")});
  }
  Program program = Start("/S " + LogSwitch());
  ASSERT_TRUE(WaitUntil(
      [&] {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        return GetFileAttributesExA(LogPath().c_str(), GetFileExInfoStandard, &data) && data.nFileSizeLow > 400;
      },
      30000));
  program.Terminate(99);
  const LogParts log = ReadLogParts(LogPath());
  EXPECT_EQ(log.Footer, std::vector<std::wstring>{}) << "a killed process says no last words";
  const std::vector<std::wstring>& lines = log.Lines;
  ASSERT_GE(lines.size(), 3u);
  ASSERT_LT(lines.size(), kItems + 2u) << "the run ended before it was killed";
  EXPECT_EQ(lines[0], L"Update file count: 3000");
  EXPECT_EQ(lines[1], L"");
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const std::string name = NumberedFile(static_cast<int>(i - 2));
    ASSERT_EQ(lines[i], L"Updating [" + Wide(name) + L"]  ...  OK");
    EXPECT_EQ(ReadFileBytes(Product(name)), Bytes("new")) << name;
  }
}

TEST_F(SilentTest, TheLogFileOpensWithTheInstallerProductFolderArgumentsSystemAndTimes) {
  // The vendor's version, as sfxpack build writes it into the installer.
  const std::string installer = work_.File("vendor setup.exe");
  WriteFileBytes(installer, Installer(ReadFileBytes(StubPath()), WriteIni(PackageIni(update_)),
                                      {.VersionInfo = VersionInfoResource({.Version = {2, 10, 0, 7},
                                                                           .ProductName = "Product",
                                                                           .ProductVersion = "2.10.0.7"})}));
  const std::string arguments = "/S  /ACCEPT " + LogSwitch();
  const std::wstring before = LocalTimeText();
  Program program(installer, arguments);
  EXPECT_EQ(program.WaitForExit(30000), 0u);
  const std::wstring after = LocalTimeText();
  const LogParts log = ReadLogParts(LogPath());
  ASSERT_EQ(log.Header.size(), 6u);
  EXPECT_EQ(log.Header[0], L"Installer: vendor setup.exe 2.10.0.7");
  EXPECT_EQ(log.Header[1], L"Product: Product 2.0");
  EXPECT_EQ(log.Header[2], L"Destination: " + Wide(product_.Path()));
  EXPECT_EQ(log.Header[3], L"Arguments: " + Wide(arguments)) << "as given, quotes and blanks kept";
  EXPECT_EQ(log.Header[4], L"System: " + WindowsVersionText() + L", code page " + std::to_wstring(GetACP()));
  ASSERT_TRUE(log.Header[5].starts_with(L"Started: "));
  const std::wstring started = log.Header[5].substr(9);
  EXPECT_TRUE(before <= started && started <= after) << started;
  EXPECT_EQ(log.Lines.back(), L"Update installed successfully !");
  ASSERT_EQ(log.Footer.size(), 2u);
  ASSERT_TRUE(log.Footer[0].starts_with(L"Finished: "));
  const std::wstring finished = log.Footer[0].substr(10);
  EXPECT_TRUE(started <= finished && finished <= after) << finished;
  EXPECT_EQ(log.Footer[1], L"Exit code: 0");

  // The labels are in the package's language; the stub's own version stands when the vendor
  // gave none.
  update_.Language = 0;
  WriteFileBytes(Product("app.dat"), Bytes("version 1"));
  EXPECT_EQ(RunSilently("/S " + LogSwitch()), 0u);
  const LogParts russian = ReadLogParts(LogPath());
  ASSERT_EQ(russian.Header.size(), 6u);
  EXPECT_EQ(russian.Header[0], L"Установщик: setup.exe 1.0.0.0");
  EXPECT_EQ(russian.Header[2], L"Папка для установки: " + Wide(product_.Path()));
  EXPECT_TRUE(russian.Header[4].ends_with(L", кодовая страница " + std::to_wstring(GetACP()))) << russian.Header[4];
  EXPECT_EQ(russian.Footer.back(), L"Код завершения: 0");
}

// The closing lines give the exit code that the process ends with, however it ends.
TEST_F(SilentTest, TheLogFileClosesWithTheProcesssExitCodeOnEveryWayOut) {
  struct Case {
    const char* name;
    std::string arguments;
    std::string document;
    bool fails;
    DWORD exit_code;
  };
  const Case cases[] = {
      {"every item OK", "/S", "", false, 0},
      {"bad argument", "/S /BACKUP=2", "", false, 1},
      {"licence not accepted", "/S", "Terms of use", false, 2},
      {"an item failed", "/S", "", true, 3},
      {"missing destination", "/S \"/D=" + product_.Path() + "gone\\\"", "", false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(Product("app.dat"), Bytes("version 1"));
    update_.DocumentText = c.document;
    update_.Items = {{.OriginName = "app.dat", .Action = 3, .Data = Bytes("version 2")}};
    if (c.fails) update_.Items.push_back({.OriginName = "missing.dat", .Action = 2, .Data = Bytes("x")});
    EXPECT_EQ(RunSilently(c.arguments + " " + LogSwitch()), c.exit_code);
    EXPECT_EQ(LoggedExitCode(ReadLogParts(LogPath())), std::to_wstring(c.exit_code));
  }

  // With pages: the document page left, the setup page left, and the help box closed end the
  // process at once.
  update_.DocumentText = "Terms of use";
  Program licence = Start(LogSwitch());
  HWND page = licence.WaitForWindowTitled(L"License agreement");
  ASSERT_NE(page, nullptr);
  PostCloseCommand(page);
  EXPECT_EQ(licence.WaitForExit(), 2u);
  EXPECT_EQ(LoggedExitCode(ReadLogParts(LogPath())), L"2");

  update_.DocumentText.clear();
  Program setup = Start(LogSwitch());
  page = setup.WaitForWindowTitled(kInstallerCaption);
  ASSERT_NE(page, nullptr);
  PostCloseCommand(page);
  EXPECT_EQ(setup.WaitForExit(), 5u);
  EXPECT_EQ(LoggedExitCode(ReadLogParts(LogPath())), L"5");

  Program help = Start("/? " + LogSwitch());
  auto box = help.WaitForDialog();
  ASSERT_TRUE(box);
  ClickDialogButton(box->Window, IDOK);
  EXPECT_EQ(help.WaitForExit(), 0u);
  EXPECT_EQ(LoggedExitCode(ReadLogParts(LogPath())), L"0");
}

// A silent run has no box to say that its log file cannot be made: it says so in a log named
// after the installer, beside it, or in the temporary folder when that cannot be written.
TEST_F(SilentTest, AnUnwritableLogIsReportedInAFallbackLogBesideTheInstallerOrInTheTemporaryFolder) {
  const std::string log_file = product_.Path() + "no folder\\update.log";
  const std::string beside = work_.File("setup.log");
  const std::vector<std::wstring> expected_start = {L"Invalid command-line argument: /LOG=" + Wide(log_file),
                                                    L"Cannot open file \"" + Wide(log_file) + L"\". "};
  auto expect_report = [&](const std::string& fallback) {
    const LogParts log = ReadLogParts(fallback);
    ASSERT_EQ(log.Lines.size(), 2u);
    EXPECT_EQ(log.Lines[0], expected_start[0]);
    EXPECT_TRUE(log.Lines[1].starts_with(expected_start[1])) << log.Lines[1];
    EXPECT_EQ(log.Header.front(), L"Installer: setup.exe 1.0.0.0");
    EXPECT_EQ(LoggedExitCode(log), L"1");
  };
  EXPECT_EQ(RunSilently("/S \"/LOG=" + log_file + "\""), 1u);
  EXPECT_FALSE(Updated());
  expect_report(beside);

  // A folder at the name stands for an installer's folder that cannot be written.
  ASSERT_TRUE(DeleteFileA(beside.c_str()));
  ASSERT_TRUE(CreateDirectoryA(beside.c_str(), nullptr));
  char temporary[MAX_PATH + 1] = {};
  ASSERT_NE(GetTempPathA(MAX_PATH + 1, temporary), 0u);
  const std::string in_temporary = std::string(temporary) + "setup.log";
  DeleteFileA(in_temporary.c_str());
  EXPECT_EQ(RunSilently("/S \"/LOG=" + log_file + "\""), 1u);
  expect_report(in_temporary);
  EXPECT_TRUE(DeleteFileA(in_temporary.c_str()));
  RemoveDirectoryA(beside.c_str());
}

}  // namespace
}  // namespace sfx::test
