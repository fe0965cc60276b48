// Faults driven into whole installer runs, from outside as a user meets them: read-only
// targets, targets held open by another program, folders in the way, missing folders, backups
// that cannot be written, a full disk, and an installer ended by force. Every faulty item must
// be reported as skipped with a reason the user can act on, leave its files as they were, and
// let the run go on: each one is followed by an item that must end "OK".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "authoring/codec/patch_writer.h"
#include "base/cp1251.h"
#include "base/language.h"
#include "base/system_error_win32.h"
#include "base/unique_handle_win32.h"
#include "driver/installer_run.h"
#include "driver/recording_display.h"
#include "engine/update_run_win32.h"
#include "package/update_file.h"

namespace sfx::test {
namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Paths and the system's English texts here are ASCII.
std::wstring Wide(std::string_view text) { return {text.begin(), text.end()}; }

// Pseudo-random bytes: no cut, shifted or lengthened copy passes for the whole.
std::vector<uint8_t> Pattern(std::size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  for (auto& byte : bytes) {
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(seed >> 24);
  }
  return bytes;
}

// The names of the files and folders in Folder, "." and ".." left out.
std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

// Our replacement's temporary files: "sfx" and four hex digits, ".tmp".
std::vector<std::string> TemporaryFiles(const std::string& folder) {
  std::vector<std::string> found;
  for (const std::string& name : Listing(folder)) {
    if (name.starts_with("sfx") && name.ends_with(".tmp")) found.push_back(name);
  }
  return found;
}

std::wstring Skipped(const std::wstring& message) { return L" has been skipped, error: " + message; }

// The system's message as the log shows it: its line end written as CR alone.
std::wstring Logged(std::wstring text) {
  std::erase(text, L'\n');
  return text;
}

constexpr const wchar_t* kFolderInTheWay = L"A folder of that name is in the way";
constexpr const wchar_t* kAdministratorHint =
    L"The update may need to be started as administrator: right-click it and choose \"Run as administrator\".";
constexpr const wchar_t* kInUse =
    L"The file is in use by another program: close that program and start the update again.";
constexpr const wchar_t* kReadOnly = L"The file is read-only";

// One faulty item and what the log must say of it after "Updating [name]  ...  ".
struct FaultyItem {
  UpdateItemSource Item;
  std::wstring Outcome;
  // Access denied: the first such skip of a run brings the administrator hint.
  bool Denied = false;
  // Another program holds the file: every such skip says to close it.
  bool InUse = false;
};

class FaultTest : public InstallerFixture {
 protected:
  static std::string NextName(std::size_t index) { return "next" + std::to_string(index) + ".txt"; }

  // Runs Faults through the installer, each followed by a replacement that must end "OK", and
  // checks the log line for line, the files of the "OK" items and exit code 0.
  void RunFaults(const std::vector<FaultyItem>& faults) {
    update_.Items.clear();
    std::wstring expected = L"Update file count: " + std::to_wstring(faults.size() * 2) + L"\r\r";
    std::size_t failed = 0;
    bool hinted = false;
    for (std::size_t i = 0; i < faults.size(); ++i) {
      const FaultyItem& fault = faults[i];
      update_.Items.push_back(fault.Item);
      expected += L"Updating [" + Wide(fault.Item.OriginName) + L"]  ...  " + Logged(fault.Outcome) + L"\r";
      if (fault.Outcome != L"OK") ++failed;
      if (fault.Denied && !hinted) {
        expected += kAdministratorHint + std::wstring(L"\r");
        hinted = true;
      }
      if (fault.InUse) expected += kInUse + std::wstring(L"\r");
      update_.Items.push_back({.OriginName = NextName(i), .Action = ActionReplaceFile, .Data = Bytes("next")});
      expected += L"Updating [" + Wide(NextName(i)) + L"]  ...  OK\r";
    }
    expected += L"\rUpdate finished with errors: " + std::to_wstring(failed) + L" of " +
                std::to_wstring(faults.size() * 2) + L" files not updated !\r";
    Program program = Start();
    EXPECT_EQ(RunToTheEnd(program), expected);
    EXPECT_EQ(in_use_boxes_, std::count_if(faults.begin(), faults.end(), [](const FaultyItem& f) { return f.InUse; }))
        << "each file in use asks to retry, and Cancel skips it";
    for (std::size_t i = 0; i < faults.size(); ++i) {
      EXPECT_EQ(ReadFileBytes(Product(NextName(i))), Bytes("next")) << "the run did not go on after item " << i;
    }
    EXPECT_EQ(TemporaryFiles(product_.Path()), std::vector<std::string>{}) << "a temporary file was left";
  }

  std::wstring FullPath(const std::string& name) const { return Wide(Product(name)); }
  std::wstring CannotOpen(const std::string& name, DWORD code) const {
    return Skipped(L"Cannot open file \"" + FullPath(name) + L"\". " + Wide(SystemErrorText(code)));
  }
  std::wstring CannotCreate(const std::string& name, DWORD code) const {
    return Skipped(L"Cannot create file \"" + FullPath(name) + L"\". " + Wide(SystemErrorText(code)));
  }
  // "Cannot replace file", "Cannot write the backup copy" or, for a file in the way, "Cannot
  // delete file", with the full path of Name and Reason.
  std::wstring Cannot(const std::wstring& what, const std::string& name, const std::wstring& reason) const {
    return Skipped(what + L" \"" + FullPath(name) + L"\". " + reason);
  }

  // The product's file Name with the text "original", or a copy of the resource fixture.
  void Original(const std::string& name) { WriteFileBytes(Product(name), Bytes("original")); }
  void OriginalProgram(const std::string& name) {
    ASSERT_TRUE(CopyFileA(SiblingPath("fixture_resources.exe").c_str(), Product(name).c_str(), FALSE));
  }
};

// One item of each kind that changes its target, aimed at Prefix + a name of its kind.
std::vector<UpdateItemSource> OneOfEachChange(const std::string& prefix) {
  return {
      {.OriginName = prefix + "resources.exe", .Action = ActionResourcePatch,
       .Data = WriteResourcePatch({{.Type = uint16_t{10}, .Name = uint16_t{7}, .Data = {1, 2, 3}}})},
      {.OriginName = prefix + "patched.bin", .Action = ActionBytePatch,
       .Data = WriteBytePatch({.NewLength = 8, .PatchMode = 1, .Records = {{.Offset = 0, .Bytes = {'O'}}}})},
      {.OriginName = prefix + "replaced.bin", .Action = ActionReplaceFile, .Data = Bytes("replacement")},
      {.OriginName = prefix + "deleted.bin", .Action = ActionDeleteFile},
  };
}

// Windows refuses to write a read-only file; Wine run by root would write it (the kernel does not
// hold root to the Unix permission that stands for the attribute). The installer looks at the
// attribute itself, so both say the same.
TEST_F(FaultTest, ReadOnlyTargetsAreSkippedAndKeptForEveryActionThatChangesAFile) {
  std::vector<UpdateItemSource> items = OneOfEachChange("ro-");
  OriginalProgram("ro-resources.exe");
  for (const char* name : {"ro-patched.bin", "ro-replaced.bin", "ro-deleted.bin"}) Original(name);
  const std::vector<uint8_t> program = ReadFileBytes(Product("ro-resources.exe"));
  for (const auto& item : items) SetFileAttributesA(Product(item.OriginName).c_str(), FILE_ATTRIBUTE_READONLY);
  RunFaults({
      {items[0], Cannot(L"Cannot open file", "ro-resources.exe", kReadOnly)},
      {items[1], Cannot(L"Cannot open file", "ro-patched.bin", kReadOnly)},
      {items[2], Cannot(L"Cannot replace file", "ro-replaced.bin", kReadOnly)},
      {items[3], Cannot(L"Cannot delete file", "ro-deleted.bin", kReadOnly)},
  });
  EXPECT_EQ(ReadFileBytes(Product("ro-resources.exe")), program);
  for (const char* name : {"ro-patched.bin", "ro-replaced.bin", "ro-deleted.bin"}) {
    EXPECT_EQ(ReadFileBytes(Product(name)), Bytes("original")) << name;
  }
  for (const auto& item : items) SetFileAttributesA(Product(item.OriginName).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FaultTest, TargetsHeldOpenByAnotherProgramAreSkippedAndKept) {
  std::vector<UpdateItemSource> items = OneOfEachChange("held-");
  OriginalProgram("held-resources.exe");
  for (const char* name : {"held-patched.bin", "held-replaced.bin", "held-deleted.bin"}) Original(name);
  const std::vector<uint8_t> program = ReadFileBytes(Product("held-resources.exe"));
  {
    // This test process is another program to the installer: it holds each target open and
    // shares it with nobody for the whole run.
    std::vector<UniqueHandle> held;
    for (const auto& item : items) {
      held.emplace_back(CreateFileA(Product(item.OriginName).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
      ASSERT_TRUE(held.back()) << item.OriginName;
    }
    // Every item says the file is in use and that the program must be closed; none hints at
    // rights. A file that is open cannot be replaced: access denied, under Windows and Wine alike,
    // which the installer tells from a matter of rights by asking once more with all sharing.
    RunFaults({
        {items[0], CannotOpen("held-resources.exe", ERROR_SHARING_VIOLATION), false, true},
        {items[1], CannotOpen("held-patched.bin", ERROR_SHARING_VIOLATION), false, true},
        {items[2], Cannot(L"Cannot replace file", "held-replaced.bin", Wide(SystemErrorText(ERROR_ACCESS_DENIED))),
         false, true},
        {items[3], Cannot(L"Cannot delete file", "held-deleted.bin", Wide(SystemErrorText(ERROR_SHARING_VIOLATION))),
         false, true},
    });
  }
  EXPECT_EQ(ReadFileBytes(Product("held-resources.exe")), program);
  for (const char* name : {"held-patched.bin", "held-replaced.bin", "held-deleted.bin"}) {
    EXPECT_EQ(ReadFileBytes(Product(name)), Bytes("original")) << name;
  }
}

TEST_F(FaultTest, AFolderWhereAFileIsExpectedIsSkippedAndKept) {
  std::vector<UpdateItemSource> items = OneOfEachChange("dir-");
  for (const auto& item : items) {
    ASSERT_TRUE(CreateDirectoryA(Product(item.OriginName).c_str(), nullptr));
    Original(item.OriginName + "\\inside.txt");
  }
  const std::wstring folder = Wide(product_.Path());
  RunFaults({
      // The patches look for a file and find a folder, and say so.
      {items[0], Cannot(L"Cannot open file", "dir-resources.exe", kFolderInTheWay)},
      {items[1], Cannot(L"Cannot open file", "dir-patched.bin", kFolderInTheWay)},
      // No administrator hint: rights would not help.
      {items[2], Cannot(L"Cannot replace file", "dir-replaced.bin", kFolderInTheWay)},
      {items[3], Cannot(L"Cannot delete file", "dir-deleted.bin", kFolderInTheWay)},
  });
  for (const auto& item : items) {
    EXPECT_EQ(ReadFileBytes(Product(item.OriginName + "\\inside.txt")), Bytes("original")) << item.OriginName;
  }
}

TEST_F(FaultTest, ATargetWhoseFolderDoesNotExistIsReportedAndAReplacementMakesIt) {
  std::vector<UpdateItemSource> items = OneOfEachChange("");
  items.push_back({.OriginName = "opened.exe", .Action = ActionRunFile});
  for (auto& item : items) item.Path = "missing";
  const std::wstring folder = Wide(Product("missing\\"));
  RunFaults({
      {items[0], L"not found in " + folder},
      {items[1], L"not found in " + folder},
      {items[2], L"OK"},
      // Nothing to delete is what a deletion asks for.
      {items[3], L"OK"},
      // Only an existing file is handed to the shell.
      {items[4], CannotOpen("missing\\opened.exe", ERROR_FILE_NOT_FOUND)},
  });
  EXPECT_EQ(ReadFileBytes(Product("missing\\replaced.bin")), Bytes("replacement"));
}

TEST_F(FaultTest, ABackupThatCannotBeWrittenSkipsTheItemAndKeepsItsTarget) {
  // The ".bak" name is taken by a read-only file for the first two items and by a folder for
  // the last two.
  std::vector<UpdateItemSource> items = {
      {.OriginName = "ro-bak-replaced.bin", .Action = ActionReplaceFile, .Data = Bytes("replacement")},
      {.OriginName = "ro-bak-patched.bin", .Action = ActionBytePatch,
       .Data = WriteBytePatch({.NewLength = 3, .PatchMode = 0})},
      {.OriginName = "dir-bak-replaced.bin", .Action = ActionReplaceFile, .Data = Bytes("replacement")},
      {.OriginName = "dir-bak-deleted.bin", .Action = ActionDeleteFile},
  };
  for (const auto& item : items) Original(item.OriginName);
  for (int i : {0, 1}) {
    WriteFileBytes(Product(items[i].OriginName + ".bak"), Bytes("older backup"));
    SetFileAttributesA(Product(items[i].OriginName + ".bak").c_str(), FILE_ATTRIBUTE_READONLY);
  }
  for (int i : {2, 3}) ASSERT_TRUE(CreateDirectoryA(Product(items[i].OriginName + ".bak").c_str(), nullptr));
  // A target that another program holds cannot be read for its copy: skipped, not changed
  // without one.
  items.push_back({.OriginName = "held-bak.bin", .Action = ActionReplaceFile, .Data = Bytes("replacement")});
  Original("held-bak.bin");
  UniqueHandle held(CreateFileA(Product("held-bak.bin").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(held);
  backup_ = true;
  const std::wstring backup = L"Cannot write the backup copy";
  RunFaults({
      {items[0], Cannot(backup, "ro-bak-replaced.bin.bak", kReadOnly)},
      {items[1], Cannot(backup, "ro-bak-patched.bin.bak", kReadOnly)},
      {items[2], Cannot(backup, "dir-bak-replaced.bin.bak", kFolderInTheWay)},
      {items[3], Cannot(backup, "dir-bak-deleted.bin.bak", kFolderInTheWay)},
      {items[4], Cannot(L"Cannot read file", "held-bak.bin", Wide(SystemErrorText(ERROR_SHARING_VIOLATION))), false,
       true},
  });
  held.Reset();
  for (int i : {0, 1}) EXPECT_EQ(ReadFileBytes(Product(items[i].OriginName + ".bak")), Bytes("older backup"));
  for (int i : {0, 1, 2, 3, 4}) EXPECT_EQ(ReadFileBytes(Product(items[i].OriginName)), Bytes("original"));
  for (int i : {0, 1}) SetFileAttributesA(Product(items[i].OriginName + ".bak").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The small drive that the test's setup mounts (a tmpfs of about 1 MB mapped as SFX_SMALL_DRIVE),
// or why there is none.
struct SmallDrive {
  std::string Root;       // "T:\"
  std::string WhyNot;     // empty when the drive is there and small
};

SmallDrive FindSmallDrive() {
  constexpr ULONGLONG kSmall = 16u << 20;
  const char* letter = std::getenv("SFX_SMALL_DRIVE");
  if (letter == nullptr) return {{}, "SFX_SMALL_DRIVE is not set: the small drive is made by the ctest setup"};
  const std::string root = std::string(letter) + "\\";
  const std::string note = root + "not-mounted.txt";
  if (GetFileAttributesA(note.c_str()) != INVALID_FILE_ATTRIBUTES) {
    std::vector<uint8_t> reason = ReadFileBytes(note);
    return {root, "no small drive: " + std::string(reason.begin(), reason.end())};
  }
  ULARGE_INTEGER available{}, total{}, free{};
  if (!GetDiskFreeSpaceExA(root.c_str(), &available, &total, &free)) {
    return {root, "no drive " + root + ": the ctest setup did not map it"};
  }
  if (total.QuadPart > kSmall) {
    return {root, root + " is not the small drive: " + std::to_string(total.QuadPart) + " bytes"};
  }
  return {root, {}};
}

// A product folder of its own on the small drive, removed with what it holds.
class FullDiskTest : public FaultTest {
 protected:
  void SetUp() override {
    SmallDrive drive = FindSmallDrive();
    if (!drive.WhyNot.empty()) GTEST_SKIP() << drive.WhyNot;
    folder_ = drive.Root + "product-" + std::to_string(GetCurrentProcessId()) + "\\";
    ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
    update_.DefaultDir = folder_;
  }
  void TearDown() override {
    if (folder_.empty()) return;
    for (const std::string& name : Listing(folder_)) DeleteFileA((folder_ + name).c_str());
    RemoveDirectoryA(folder_.c_str());
  }

  std::string folder_;
};

TEST_F(FullDiskTest, AFullDiskDuringAReplaceSkipsItWithTheSystemsTextAndKeepsTheOriginal) {
  const std::string& folder = folder_;
  const std::vector<uint8_t> original = Pattern(64 << 10, 1);
  WriteFileBytes(folder + "big.bin", original);
  update_.Items = {
      {.OriginName = "big.bin", .Action = ActionReplaceFile, .Data = Pattern(2 << 20, 2)},
      {.OriginName = "next.txt", .Action = ActionReplaceFile, .Data = Bytes("next")},
  };
  Program program = Start();
  std::wstring log = RunToTheEnd(program);
  EXPECT_EQ(log, L"Update file count: 2\r\r"
                 L"Updating [big.bin]  ...  " +
                     Skipped(L"Cannot create file \"" + Wide(folder) + L"big.bin\". " +
                             Wide(SystemErrorText(ERROR_DISK_FULL))) +
                     L"\r"
                     L"Updating [next.txt]  ...  OK\r\r"
                     L"Update finished with errors: 1 of 2 files not updated !\r");
  EXPECT_EQ(ReadFileBytes(folder + "big.bin"), original);
  EXPECT_EQ(ReadFileBytes(folder + "next.txt"), Bytes("next"));
  EXPECT_EQ(Listing(folder), (std::vector<std::string>{"big.bin", "next.txt"})) << "a temporary file was left";
}

// A byte patch changes its file in place: what it is about to overwrite is saved beside the file
// first, and when the disk fills while the file grows, the file is put back from it.
TEST_F(FullDiskTest, AFullDiskDuringAByteGrowingPatchPutsTheFileBackAsItWas) {
  const std::vector<uint8_t> original = Pattern(64 << 10, 5);
  WriteFileBytes(folder_ + "big.bin", original);
  // The first page changes, then the file grows by 2 MB, more than the drive holds.
  const std::vector<uint8_t> patch = WriteBytePatch(
      {.NewLength = 64 << 10, .PatchMode = 1,
       .Records = {{.Offset = 10, .Bytes = Pattern(100, 6)}, {.Offset = 60 << 10, .Bytes = Pattern(2 << 20, 7)}}});
  update_.Items = {
      {.OriginName = "big.bin", .Action = ActionBytePatch, .Data = patch},
      {.OriginName = "next.txt", .Action = ActionReplaceFile, .Data = Bytes("next")},
  };
  const std::string failure = "Cannot write file \"" + folder_ + "big.bin\". " + SystemErrorText(ERROR_DISK_FULL);
  Program program = Start();
  EXPECT_EQ(RunToTheEnd(program), L"Update file count: 2\r\r"
                                  L"Updating [big.bin]  ...  " +
                                      Skipped(Wide(failure) + L". The file is unchanged") +
                                      L"\r"
                                      L"Updating [next.txt]  ...  OK\r\r"
                                      L"Update finished with errors: 1 of 2 files not updated !\r");
  EXPECT_TRUE(ReadFileBytes(folder_ + "big.bin") == original);
  EXPECT_EQ(Listing(folder_), (std::vector<std::string>{"big.bin", "next.txt"})) << "the undo record was left";

  // In Russian the sentence is the interface's own, in its code page; the system's text stays
  // in the system's.
  SetInterfaceLanguage(kRussian);
  TUpdateFile update;
  update.DefaultDir = folder_;
  update.Items.push_back({.OriginName = "big.bin", .Action = ActionBytePatch, .Data = patch,
                          .DataSize = static_cast<int32_t>(patch.size())});
  RecordingRunDisplay display;
  RunUpdate(update, Wide(update.DefaultDir), display);
  SetInterfaceLanguage(kEnglish);
  const std::string unchanged = std::string(". Файл не изменён"_cp1251);
  EXPECT_NE(display.transcript.find(std::string("пропущен из-за ошибки: "_cp1251) + failure + unchanged + "\r\n"),
            std::string::npos)
      << display.transcript;
  EXPECT_TRUE(std::any_of(display.pieces.begin(), display.pieces.end(), [&](const TextPiece& piece) {
    return piece.Bytes == unchanged && piece.Source == TextSource::Interface;
  }));
  EXPECT_TRUE(ReadFileBytes(folder_ + "big.bin") == original);
}

TEST_F(FaultTest, AnInstallerEndedByForceDuringALargeReplaceLeavesTheOldOrTheNewFileNeverAMix) {
  const std::vector<uint8_t> old_file = Pattern(8 << 20, 3);
  const std::vector<uint8_t> new_file = Pattern(64 << 20, 4);
  WriteFileBytes(Product("large.bin"), old_file);
  update_.Items = {{.OriginName = "large.bin", .Action = ActionReplaceFile, .Data = new_file}};
  Program program = Start();
  HWND setup = program.WaitForWindowTitled(kInstallerCaption, 60000);
  ASSERT_NE(setup, nullptr);
  ASSERT_TRUE(ClickButton(setup, L"Update"));
  // The replacement is written beside the target first: end the installer once that file has
  // its first bytes, while the rest is being written.
  const DWORD start = GetTickCount();
  std::vector<std::string> shown;
  while (shown.empty() && GetTickCount() - start < 60000) shown = TemporaryFiles(product_.Path());
  ASSERT_EQ(shown.size(), 1u) << "the replacement never started";
  const std::string temporary = product_.File(shown.front());
  WIN32_FILE_ATTRIBUTE_DATA data{};
  while (GetFileAttributesExA(temporary.c_str(), GetFileExInfoStandard, &data) && data.nFileSizeLow == 0 &&
         GetTickCount() - start < 60000) {
  }
  program.Terminate(99);
  std::vector<std::string> left = TemporaryFiles(product_.Path());
  ASSERT_EQ(left.size(), 1u) << "the replacement never started";
  const std::vector<uint8_t> target = ReadFileBytes(Product("large.bin"));
  EXPECT_TRUE(target == old_file || target == new_file) << "a mix of " << target.size() << " bytes";
  // What is left behind: our temporary file with as much of the new content as was written
  // when the installer died. It never takes the target's name, and the next run removes it.
  std::printf("Ended with %zu of %zu bytes of the replacement written; the target holds the %s file.\n",
              ReadFileBytes(product_.File(left.front())).size(), new_file.size(),
              target == old_file ? "old" : "new");
  Program again = Start();
  const std::wstring log = RunToTheEnd(again, 120000);
  EXPECT_NE(log.find(L"Removed a file left by an update that was cut short: " + Wide(product_.File(left.front()))),
            std::wstring::npos)
      << std::string(log.begin(), log.end());
  EXPECT_EQ(TemporaryFiles(product_.Path()), std::vector<std::string>{});
  EXPECT_EQ(ReadFileBytes(Product("large.bin")), new_file);
}

}  // namespace
}  // namespace sfx::test
