// The update run over real files, reporting to a display that records what it is told: the
// exact log (texts, pieces, colours), the progress positions and the repaints.
#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <string>
#include <vector>

#include "authoring/codec/patch_writer.h"
#include "base/colours.h"
#include "base/cp1251.h"
#include "base/language.h"
#include "base/system_error_win32.h"
#include "base/unique_handle_win32.h"
#include "driver/driver.h"
#include "driver/links.h"
#include "driver/update_run_fixture.h"
#include "engine/update_run_win32.h"

namespace sfx::test {
namespace {

constexpr const char* kOpening = "{white}Update file count: %\r\n{white}\r\n<paint><refresh>";
constexpr const char* kSuccess = "{white}\r\n{white}Update installed successfully !\r\n<progress 0><refresh>";

std::string Replace(std::string text, const std::string& mark, const std::string& with) {
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + with.size())) {
    text.replace(at, mark.size(), with);
  }
  return text;
}

std::string Opening(std::size_t count) { return Replace(kOpening, "%", std::to_string(count)); }

// "Updating [name]  ...  " and the progress step of item Index.
std::string Heading(const std::string& name, int index) {
  return "{white}Updating [{lilac}" + name + "{white}]  ...  <progress " + std::to_string(index) + "><refresh>";
}

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }
std::string Text(std::string_view text) { return std::string(text); }

using UpdateRunTest = UpdateRunFixture;

TEST_F(UpdateRunTest, AnEmptyListReportsCompletion) {
  EXPECT_EQ(Run(), Opening(0) + kSuccess);
}

TEST_F(UpdateRunTest, EveryActionAppliedReportsOk) {
  WriteFileBytes(File("patch.bin"), Bytes("hello"));
  WriteFileBytes(File("old.txt"), Bytes("old"));
  WriteFileBytes(File("gone.txt"), Bytes("x"));
  WriteFileBytes(File("  kept.txt"), Bytes("kept"));
  CopyFileA(SiblingPath("fixture_console.exe").c_str(), File("tool.exe").c_str(), FALSE);
  CreateDirectoryA(File("sub").c_str(), nullptr);
  Add({.OriginName = "patch.bin", .Action = ActionBytePatch},
      WriteBytePatch({.NewLength = 5, .PatchMode = 1, .Records = {{.Offset = 0, .Bytes = {'j'}}}}));
  Add({.OriginName = "old.txt", .Action = ActionReplaceFile}, Bytes("new content"));
  Add({.OriginName = "new.txt", .Path = "sub", .Action = ActionReplaceFile}, Bytes("created"));
  Add({.OriginName = "empty.txt", .Action = ActionReplaceFile});
  Add({.OriginName = "gone.txt", .Action = ActionDeleteFile});
  Add({.OriginName = "never-there.txt", .Action = ActionDeleteFile});
  Add({.OriginName = "tool.exe", .Action = ActionRunFile});
  // Blanks around the name are trimmed in the log only: the path keeps them.
  Add({.OriginName = "  kept.txt", .Action = 9});

  std::string expected = Opening(8);
  const char* names[] = {"patch.bin", "old.txt", "new.txt", "empty.txt", "gone.txt", "never-there.txt", "tool.exe",
                         "kept.txt"};
  for (int i = 0; i < 8; ++i) expected += Heading(names[i], i) + "{white}OK\r\n";
  EXPECT_EQ(Run(), expected + kSuccess);

  EXPECT_EQ(ReadFileBytes(File("patch.bin")), Bytes("jello"));
  EXPECT_EQ(ReadFileBytes(File("old.txt")), Bytes("new content"));
  EXPECT_EQ(ReadFileBytes(File("sub\\new.txt")), Bytes("created"));
  EXPECT_EQ(ReadFileBytes(File("empty.txt")), Bytes(""));
  EXPECT_EQ(GetFileAttributesA(File("gone.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(ReadFileBytes(File("  kept.txt")), Bytes("kept"));
}

TEST_F(UpdateRunTest, EachFailedItemIsLoggedInRedAndTheRunGoesOn) {
  WriteFileBytes(File("five.bin"), Bytes("12345"));
  WriteFileBytes(File("keep.txt"), Bytes("original"));
  CreateDirectoryA(File("folder.bin").c_str(), nullptr);
  const std::string missing_folder = folder_.Path() + "no-such-folder\\";
  Add({.OriginName = "missing.bin", .Action = ActionBytePatch});
  Add({.OriginName = "folder.bin", .Action = ActionBytePatch});
  Add({.OriginName = "five.bin", .Action = ActionBytePatch, .CheckSize = 1, .Size = 6});
  Add({.OriginName = "absent.txt", .Action = ActionDeleteFile, .CheckSize = 1, .Size = 3});
  Add({.OriginName = "five.bin", .Action = ActionBytePatch},
      WriteBytePatch({.NewLength = 5, .PatchMode = 1, .Records = {{.Offset = 0, .Bytes = {1, 2}, .Length = 9}}}));
  Add({.OriginName = "evil.exe", .Path = "..", .Action = ActionDeleteFile});
  Add({.OriginName = "keep.txt", .Path = "no-such-folder", .Action = ActionReplaceFile}, Bytes("new"));
  Add({.OriginName = "keep.txt", .Action = ActionReplaceFile, .DataSize = -1});
  Add({.OriginName = "five.bin", .Action = 0, .CheckSize = 2, .Size = 99});

  const std::string skipped = "{red} has been skipped, error: ";
  std::string expected = Opening(9);
  expected += Heading("missing.bin", 0) + "{red}not found in " + folder_.Path() + "\r\n";
  expected += Heading("folder.bin", 1) + skipped + "Cannot open file \"" + File("folder.bin") +
              "\". A folder of that name is in the way\r\n";
  expected += Heading("five.bin", 2) + "{red}wrong file size 5 need 6\r\n";
  // A size check on a missing target finds no file, not one of size 0.
  expected += Heading("absent.txt", 3) + "{red}not found in " + folder_.Path() + "\r\n";
  expected += Heading("five.bin", 4) + skipped + "Stream read error\r\n";
  expected += Heading("evil.exe", 5) + skipped + "Target is outside the destination folder: " + folder_.Path() +
              "..\\evil.exe\r\n";
  // A replacement makes the folders it needs.
  expected += Heading("keep.txt", 6) + "{white}OK\r\n";
  expected += Heading("keep.txt", 7) + skipped + "Stream write error\r\n";
  expected += Heading("five.bin", 8) + "{white}OK\r\n";
  expected += "{white}\r\n{red}Update finished with errors: 7 of 9 files not updated !\r\n<progress 0><refresh>";
  EXPECT_EQ(Run(), expected);

  EXPECT_EQ(ReadFileBytes(missing_folder + "keep.txt"), Bytes("new"));
  EXPECT_EQ(ReadFileBytes(File("five.bin")), Bytes("12345"));
  EXPECT_EQ(ReadFileBytes(File("keep.txt")), Bytes("original"));
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(File("sfx*.tmp").c_str(), &found);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "a temporary file was left: " << found.cFileName;
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

TEST_F(UpdateRunTest, BackupKeepsTheFileAsItWasBeforeItsFirstItem) {
  WriteFileBytes(File("data.bin"), Bytes("version 1"));
  WriteFileBytes(File("data.bin.bak"), Bytes("an older backup"));
  update_.Backup = 1;
  Add({.OriginName = "data.bin", .Action = ActionReplaceFile}, Bytes("version 2"));
  Add({.OriginName = "data.bin", .Action = ActionReplaceFile}, Bytes("version 3"));
  Add({.OriginName = "new.bin", .Action = ActionReplaceFile}, Bytes("created"));
  std::string transcript = Run();
  EXPECT_EQ(transcript.find("{red}"), std::string::npos) << transcript;
  EXPECT_EQ(ReadFileBytes(File("data.bin")), Bytes("version 3"));
  EXPECT_EQ(ReadFileBytes(File("data.bin.bak")), Bytes("version 1"));
  EXPECT_EQ(GetFileAttributesA(File("new.bin.bak").c_str()), INVALID_FILE_ATTRIBUTES) << "nothing to back up";
}

TEST_F(UpdateRunTest, ABackupThatCannotBeWrittenSkipsTheItemAndLeavesItsTarget) {
  WriteFileBytes(File("data.bin"), Bytes("original"));
  CreateDirectoryA(File("data.bin.bak").c_str(), nullptr);
  update_.Backup = 1;
  Add({.OriginName = "data.bin", .Action = ActionReplaceFile}, Bytes("new"));
  std::string transcript = Run();
  EXPECT_NE(transcript.find(Heading("data.bin", 0) + "{red} has been skipped, error: Cannot write the backup copy \"" +
                            File("data.bin.bak") + "\". A folder of that name is in the way\r\n"),
            std::string::npos)
      << transcript;
  EXPECT_EQ(ReadFileBytes(File("data.bin")), Bytes("original"));
}

// A resource patch puts a new file in the target's place: a later item on it must still find it
// backed up, and not copy the half-updated file over the original's backup.
TEST_F(UpdateRunTest, AFileWhoseResourcesWerePatchedIsBackedUpOnce) {
  CopyFileA(SiblingPath("fixture_resources.exe").c_str(), File("tool.exe").c_str(), FALSE);
  const std::vector<uint8_t> original = ReadFileBytes(File("tool.exe"));
  update_.Backup = 1;
  Add({.OriginName = "tool.exe", .Action = ActionResourcePatch},
      WriteResourcePatch({{.Type = uint16_t{10}, .Name = uint16_t{7}, .Data = {1, 2, 3}}}));
  Add({.OriginName = "tool.exe", .Action = ActionResourcePatch},
      WriteResourcePatch({{.Type = uint16_t{10}, .Name = uint16_t{8}, .Data = {4, 5, 6}}}));
  std::string transcript = Run();
  EXPECT_EQ(transcript.find("{red}"), std::string::npos) << transcript;
  EXPECT_TRUE(ReadFileBytes(File("tool.exe.bak")) == original);
  EXPECT_FALSE(ReadFileBytes(File("tool.exe")) == original);
}

// Access denied that a read-only file, a folder or another program explains gets no hint to run
// the update as administrator: that would not help. (Access denied by a file's rights, which
// keeps the hint, cannot be had under Wine run by root.)
TEST_F(UpdateRunTest, ReadOnlyFilesFoldersAndFilesInUseAreSaidAsSuchWithoutTheAdministratorHint) {
  WriteFileBytes(File("read-only.txt"), Bytes("read-only"));
  SetFileAttributesA(File("read-only.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  CreateDirectoryA(File("folder.txt").c_str(), nullptr);
  Add({.OriginName = "read-only.txt", .Action = ActionDeleteFile});
  Add({.OriginName = "folder.txt", .Action = ActionDeleteFile});
  // A file that another program holds open cannot be replaced: access is denied, and the user
  // is told to close that program.
  std::vector<UniqueHandle> held;
  for (const char* name : {"a.txt", "b.txt"}) {
    WriteFileBytes(File(name), Bytes("held"));
    held.emplace_back(CreateFileA(File(name).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    Add({.OriginName = name, .Action = ActionReplaceFile}, Bytes("new"));
  }
  const std::string skipped = "{red} has been skipped, error: ";
  auto denied = [&](const char* name) {
    return skipped + "Cannot replace file \"" + File(name) + "\". " + SystemErrorText(ERROR_ACCESS_DENIED) + "\r\n";
  };
  const std::string in_use =
      "{red}The file is in use by another program: close that program and start the update again.\r\n";
  std::string expected = Opening(4);
  expected += Heading("read-only.txt", 0) + skipped + "Cannot delete file \"" + File("read-only.txt") +
              "\". The file is read-only\r\n";
  expected += Heading("folder.txt", 1) + skipped + "Cannot delete file \"" + File("folder.txt") +
              "\". A folder of that name is in the way\r\n";
  expected += Heading("a.txt", 2) + denied("a.txt") + in_use + Heading("b.txt", 3) + denied("b.txt") + in_use;
  expected += "{white}\r\n{red}Update finished with errors: 4 of 4 files not updated !\r\n<progress 0><refresh>";
  EXPECT_EQ(Run(), expected);
  held.clear();
  EXPECT_EQ(ReadFileBytes(File("read-only.txt")), Bytes("read-only"));
  SetFileAttributesA(File("read-only.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
  for (const char* name : {"a.txt", "b.txt"}) EXPECT_EQ(ReadFileBytes(File(name)), Bytes("held"));
}

// A file that another program holds: the run asks whether to try again (the progress page asks
// with a box). Told to, it does the item again, which goes through once the program has let
// go; an all-or-nothing run asks while it prepares, before any file changes. Told not to, the
// item fails with the hint to close the program. Wine's Restart Manager names no program, so
// the question names the file alone.
TEST_F(UpdateRunTest, AFileInUseIsTriedAgainWhenTheUserSaysSo) {
  constexpr DWORD kNoSharing = 0;
  // A program that lets others read the file (a backup can copy it) and delete it (an
  // all-or-nothing run can move it aside), but not write it: a byte patch's copy then finds the
  // file in use only after the run has noted it as changed, which a second try must not hold
  // against it.
  constexpr DWORD kReadAndDelete = FILE_SHARE_READ | FILE_SHARE_DELETE;
  const std::string preparing = "{white}Preparing [{lilac}a.txt{white}]  ...  <progress 0><refresh>{white}ready\r\n";
  const struct {
    const char* why;
    uint8_t all_or_nothing;
    uint8_t backup;
    int32_t action;
    DWORD sharing;  // what the program holding the file lets others do
    bool retry;
    std::string after_question;  // what the run logs after the question
  } cases[] = {
      {"item by item", 0, 0, ActionReplaceFile, kNoSharing, true, Heading("a.txt", 0) + "{white}OK\r\n"},
      {"all or nothing", 1, 0, ActionReplaceFile, kNoSharing, true, preparing},
      {"item by item, a backup made before the file was found in use", 0, 1, ActionBytePatch, kReadAndDelete, true,
       Heading("a.txt", 0) + "{white}OK\r\n"},
      {"all or nothing, a byte patch", 1, 1, ActionBytePatch, kReadAndDelete, true, preparing},
      {"item by item, not again", 0, 0, ActionReplaceFile, kNoSharing, false,
       "{red}The file is in use by another program: close that program and start the update again.\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    update_.Items.clear();
    update_.AllOrNothing = c.all_or_nothing;
    update_.Backup = c.backup;
    DeleteFileA(File("a.txt.bak").c_str());
    WriteFileBytes(File("a.txt"), Bytes("old"));
    UniqueHandle held(
        CreateFileA(File("a.txt").c_str(), GENERIC_READ, c.sharing, nullptr, OPEN_EXISTING, 0, nullptr));
    if (c.action == ActionReplaceFile) {
      Add({.OriginName = "a.txt", .Action = ActionReplaceFile}, Bytes("new"));
    } else {
      Add({.OriginName = "a.txt", .Action = ActionBytePatch},
          WriteBytePatch({.NewLength = 3, .PatchMode = 1, .Records = {{.Offset = 0, .Bytes = {'n', 'e', 'w'}}}}));
    }
    int asked = 0;
    answer_ = [&] {
      ++asked;
      if (c.retry) held.Reset();  // the user closes the program
      return c.retry;
    };
    const std::string transcript = Run();
    held.Reset();
    EXPECT_EQ(asked, 1);
    const std::string question = "<ask The file \"" + File("a.txt") +
                                 "\" is in use by another program.\r\nClose that program, then click Retry.>";
    EXPECT_NE(transcript.find(question + c.after_question), std::string::npos) << transcript;
    EXPECT_EQ(ReadFileBytes(File("a.txt")), Bytes(c.retry ? "new" : "old"));
    if (c.backup == 1) {
      EXPECT_EQ(ReadFileBytes(File("a.txt.bak")), Bytes("old"));
    }
  }
}

TEST_F(UpdateRunTest, RussianTextsNamesAndMessagesKeepTheirCodePages) {
  SetInterfaceLanguage(kRussian);
  WriteFileBytes(File("a.bin"), Bytes("1"));
  Add({.OriginName = "a.bin", .Action = ActionDeleteFile});
  Add({.OriginName = "b.bin", .Action = ActionBytePatch});
  WriteFileBytes(File("z.bin"), Bytes("1"));
  Add({.OriginName = "z.bin", .Action = ActionBytePatch, .CheckSize = 1, .Size = 2});
  Add({.OriginName = "c.bin", .Action = ActionReplaceFile, .DataSize = -1});
  WriteFileBytes(File("held.bin"), Bytes("1"));
  UniqueHandle held(CreateFileA(File("held.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  Add({.OriginName = "held.bin", .Action = ActionDeleteFile});
  auto heading = [](const std::string& name, int index) {
    return "{white}" + Text("Обновление ["_cp1251) + "{lilac}" + name + "{white}]  ...  <progress " +
           std::to_string(index) + "><refresh>";
  };
  std::string expected = "{white}" + Text("Обновляемых файлов: 5"_cp1251) + "\r\n{white}\r\n<paint><refresh>";
  expected += heading("a.bin", 0) + "{white}OK\r\n";
  expected += heading("b.bin", 1) + "{red}" + Text("не найден в "_cp1251) + folder_.Path() + "\r\n";
  expected += heading("z.bin", 2) + "{red}" + Text("не верный размер файла 1 надо 2"_cp1251) + "\r\n";
  expected += heading("c.bin", 3) + "{red}" + Text("пропущен из-за ошибки: Stream write error"_cp1251) + "\r\n";
  const std::string held_message =
      "Cannot delete file \"" + File("held.bin") + "\". " + SystemErrorText(ERROR_SHARING_VIOLATION);
  expected += heading("held.bin", 4) + "{red}" + Text("пропущен из-за ошибки: "_cp1251) + held_message + "\r\n{red}" +
              Text("Файл занят другой программой: закройте её и запустите обновление снова."_cp1251) + "\r\n";
  expected += "{white}\r\n{red}" + Text("Обновление завершено с ошибками: не обновлено 4 из 5 файлов !"_cp1251) +
              "\r\n<progress 0><refresh>";
  EXPECT_EQ(Run(), expected);

  // The interface's texts convert with the interface language's code page; the file names, the
  // folder and the system's message with the system's.
  for (const auto& piece : pieces_) {
    bool from_system = piece.Bytes == "a.bin" || piece.Bytes == "b.bin" || piece.Bytes == "z.bin" || piece.Bytes == "c.bin" ||
                       piece.Bytes == "held.bin" || piece.Bytes == folder_.Path() || piece.Bytes == "Stream write error" ||
                       piece.Bytes == held_message;
    EXPECT_EQ(piece.Source, from_system ? TextSource::System : TextSource::Interface) << piece.Bytes;
  }
}

// An empty name leads to the destination itself, or to a folder below it: no file to act on.
TEST_F(UpdateRunTest, AnItemWithAnEmptyNameFindsNoFile) {
  CreateDirectoryA(File("sub").c_str(), nullptr);
  Add({.OriginName = "", .Action = ActionBytePatch});
  Add({.OriginName = "", .Action = ActionDeleteFile});
  Add({.OriginName = "", .Path = "sub", .Action = ActionReplaceFile}, Bytes("x"));
  std::string expected = Opening(3);
  expected += Heading("", 0) + "{red}not found in " + folder_.Path() + "\r\n";
  expected += Heading("", 1) + "{red}not found in " + folder_.Path() + "\r\n";
  expected += Heading("", 2) + "{red}not found in " + File("sub\\") + "\r\n";
  expected += "{white}\r\n{red}Update finished with errors: 3 of 3 files not updated !\r\n<progress 0><refresh>";
  EXPECT_EQ(Run(), expected);
  EXPECT_NE(GetFileAttributesA(File("sub").c_str()), INVALID_FILE_ATTRIBUTES);
}

// One backup per file, whatever name reaches it: a second item under another spelling must not
// copy the half-updated file over the original's backup. The copy is never read-only.
TEST_F(UpdateRunTest, AFileIsBackedUpOnceWhateverNameReachesItAndTheCopyIsNotReadOnly) {
  WriteFileBytes(File("App.bin"), Bytes("version 1"));
  SetFileAttributesA(File("App.bin").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
  update_.Backup = 1;
  // Read-only targets are not patched: the first item only reads it, then the attribute goes.
  Add({.OriginName = "App.bin", .Action = 0});
  Add({.OriginName = "app.bin", .Action = 0});
  RecordingRunDisplay display;
  RunUpdate(update_, Wide(update_.DefaultDir), display);
  EXPECT_EQ(GetFileAttributesA(File("App.bin.bak").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  SetFileAttributesA(File("App.bin").c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(File("App.bin.bak").c_str());

  update_.Items.clear();
  Add({.OriginName = "App.bin", .Action = ActionBytePatch},
      WriteBytePatch({.NewLength = 9, .PatchMode = 1, .Records = {{.Offset = 8, .Bytes = {'2'}}}}));
  Add({.OriginName = "app.bin", .Action = ActionBytePatch},
      WriteBytePatch({.NewLength = 9, .PatchMode = 1, .Records = {{.Offset = 0, .Bytes = {'V'}}}}));
  Add({.OriginName = "APP.BIN.", .Action = ActionBytePatch},
      WriteBytePatch({.NewLength = 9, .PatchMode = 1, .Records = {{.Offset = 1, .Bytes = {'E'}}}}));
  std::string transcript = Run();
  EXPECT_EQ(transcript.find("{red}"), std::string::npos) << transcript;
  EXPECT_EQ(ReadFileBytes(File("App.bin")), Bytes("VErsion 2"));
  EXPECT_EQ(ReadFileBytes(File("App.bin.bak")), Bytes("version 1"));
}

// Sizes are compared on all 64 bits: a file 4 GiB longer than expected is not the expected one.
TEST_F(UpdateRunTest, TheSizeCheckComparesAll64Bits) {
  {
    UniqueHandle file(CreateFileA(File("big.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file);
    DWORD sparse = 0;
    DeviceIoControl(file.Get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &sparse, nullptr);
    LARGE_INTEGER length{};
    length.QuadPart = (int64_t{1} << 32) + 5;
    ASSERT_TRUE(SetFilePointerEx(file.Get(), length, nullptr, FILE_BEGIN));
    if (!SetEndOfFile(file.Get())) GTEST_SKIP() << "no room for a 4 GiB file here";
  }
  Add({.OriginName = "big.bin", .Action = 0, .CheckSize = 1, .Size = 5});
  EXPECT_EQ(Run(), Opening(1) + Heading("big.bin", 0) + "{red}wrong file size 4294967301 need 5\r\n" +
                       "{white}\r\n{red}Update finished with errors: 1 of 1 files not updated !\r\n<progress 0><refresh>");
  DeleteFileA(File("big.bin").c_str());
}

// A shortcut in the destination can start anything: it is opened only when this run wrote it.
TEST_F(UpdateRunTest, OnlyExistingFilesAndShortcutsThatTheRunWroteAreOpened) {
  WriteFileBytes(File("planted.url"), Bytes("[InternetShortcut]\r\nURL=file:///C:/windows/notepad.exe\r\n"));
  Add({.OriginName = "planted.url", .Action = ActionRunFile});
  Add({.OriginName = "missing.txt", .Action = ActionRunFile});
  Add({.OriginName = "ours.url", .Action = ActionReplaceFile}, Bytes("[InternetShortcut]\r\nURL=about:blank\r\n"));
  std::string transcript = Run();
  EXPECT_NE(transcript.find(Heading("planted.url", 0) + "{red} has been skipped, error: Cannot open file \"" +
                            File("planted.url") + "\". A shortcut is opened only when this update has written it\r\n"),
            std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find(Heading("missing.txt", 1) + "{red} has been skipped, error: Cannot open file \"" +
                            File("missing.txt") + "\". " + SystemErrorText(ERROR_FILE_NOT_FOUND) + "\r\n"),
            std::string::npos)
      << transcript;
}

// Links that lead out of the destination, as anyone who can write to it can plant them: a folder
// on the way or the target itself turned into a symbolic link, and hard links as the target and
// as its backup's name. No item may change, create or delete anything outside.
class LinkTest : public UpdateRunTest {
 protected:
  std::string Outside(const std::string& name) const { return outside_.File(name); }
  void Link(const std::string& name, const std::string& to, bool folder) {
    std::string why = MakeSymbolicLink(File(name), to, folder);
    if (!why.empty()) GTEST_SKIP() << why;
  }
  std::string Refused(const std::string& name) const {
    return "{red} has been skipped, error: Target is outside the destination folder: " + File(name) + "\r\n";
  }

  TempFolder outside_;
};

std::vector<uint8_t> OnePatch() {
  return WriteBytePatch({.NewLength = 8, .PatchMode = 1, .Records = {{.Offset = 0, .Bytes = {'X'}}}});
}

TEST_F(LinkTest, NothingIsChangedBelowAFolderThatIsALinkToOutside) {
  WriteFileBytes(Outside("victim.bin"), Bytes("original"));
  WriteFileBytes(Outside("doomed.txt"), Bytes("original"));
  WriteFileBytes(Outside("program.exe"), ReadFileBytes(SiblingPath("fixture_resources.exe")));
  Link("linked", outside_.Path(), true);
  // Wine 8 shows a Unix symbolic link to a folder as a folder with the reparse attribute.
  EXPECT_EQ(GetFileAttributesA(File("linked").c_str()) & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT),
            DWORD{FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT});
  const auto program = ReadFileBytes(Outside("program.exe"));
  Add({.OriginName = "victim.bin", .Path = "linked", .Action = ActionBytePatch}, OnePatch());
  Add({.OriginName = "program.exe", .Path = "linked", .Action = ActionResourcePatch},
      WriteResourcePatch({{.Type = uint16_t{10}, .Name = uint16_t{7}, .Data = {1, 2, 3}}}));
  Add({.OriginName = "new.txt", .Path = "linked", .Action = ActionReplaceFile}, Bytes("planted"));
  Add({.OriginName = "doomed.txt", .Path = "linked\\.", .Action = ActionDeleteFile});
  Add({.OriginName = "victim.bin", .Path = "linked", .Action = ActionRunFile});
  std::string expected = Opening(5);
  expected += Heading("victim.bin", 0) + Refused("linked\\victim.bin");
  expected += Heading("program.exe", 1) + Refused("linked\\program.exe");
  expected += Heading("new.txt", 2) + Refused("linked\\new.txt");
  expected += Heading("doomed.txt", 3) + Refused("linked\\.\\doomed.txt");
  expected += Heading("victim.bin", 4) + Refused("linked\\victim.bin");
  expected += "{white}\r\n{red}Update finished with errors: 5 of 5 files not updated !\r\n<progress 0><refresh>";
  EXPECT_EQ(Run(), expected);
  EXPECT_EQ(ReadFileBytes(Outside("victim.bin")), Bytes("original"));
  EXPECT_EQ(ReadFileBytes(Outside("program.exe")), program);
  EXPECT_EQ(ReadFileBytes(Outside("doomed.txt")), Bytes("original"));
  EXPECT_EQ(GetFileAttributesA(Outside("new.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  DeleteFileA(File("linked").c_str());
  RemoveDirectoryA(File("linked").c_str());
}

TEST_F(LinkTest, ATargetThatIsALinkToAFileOutsideIsRefused) {
  WriteFileBytes(Outside("victim.bin"), Bytes("original"));
  Link("link.bin", Outside("victim.bin"), false);
  // Wine 8 shows a Unix symbolic link to a file as a plain file; where it leads shows only on
  // a handle's final path.
  EXPECT_EQ(GetFileAttributesA(File("link.bin").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT,
            UnderWine() ? 0u : DWORD{FILE_ATTRIBUTE_REPARSE_POINT});
  update_.Backup = 1;
  Add({.OriginName = "link.bin", .Action = ActionBytePatch}, OnePatch());
  Add({.OriginName = "link.bin", .Action = ActionResourcePatch},
      WriteResourcePatch({{.Type = uint16_t{10}, .Name = uint16_t{7}, .Data = {1}}}));
  Add({.OriginName = "link.bin", .Action = ActionReplaceFile}, Bytes("planted"));
  Add({.OriginName = "link.bin", .Action = ActionDeleteFile});
  std::string expected = Opening(4);
  for (int i = 0; i < 4; ++i) expected += Heading("link.bin", i) + Refused("link.bin");
  expected += "{white}\r\n{red}Update finished with errors: 4 of 4 files not updated !\r\n<progress 0><refresh>";
  EXPECT_EQ(Run(), expected);
  EXPECT_EQ(ReadFileBytes(Outside("victim.bin")), Bytes("original"));
  EXPECT_EQ(GetFileAttributesA(File("link.bin.bak").c_str()), INVALID_FILE_ATTRIBUTES);
  DeleteFileA(File("link.bin").c_str());
}

TEST_F(LinkTest, AHardLinkIsNotChangedInPlaceAndAPlantedBackupNameIsReplacedNotWrittenThrough) {
  WriteFileBytes(Outside("victim.bin"), Bytes("original"));
  ASSERT_TRUE(CreateHardLinkA(File("hard.bin").c_str(), Outside("victim.bin").c_str(), nullptr));
  WriteFileBytes(File("app.bin"), Bytes("version 1"));
  WriteFileBytes(Outside("secret.bin"), Bytes("secret"));
  ASSERT_TRUE(CreateHardLinkA(File("app.bin.bak").c_str(), Outside("secret.bin").c_str(), nullptr));
  WriteFileBytes(Outside("other.bin"), Bytes("other"));
  Link("tool.bin.bak", Outside("other.bin"), false);
  WriteFileBytes(File("tool.bin"), Bytes("tool 1"));
  Add({.OriginName = "hard.bin", .Action = ActionBytePatch}, OnePatch());
  Add({.OriginName = "hard.bin", .Action = ActionResourcePatch},
      WriteResourcePatch({{.Type = uint16_t{10}, .Name = uint16_t{7}, .Data = {1}}}));
  // Its backup copy would bring the outside file's content into the destination.
  Add({.OriginName = "hard.bin", .Action = ActionDeleteFile});
  Add({.OriginName = "app.bin", .Action = ActionReplaceFile}, Bytes("version 2"));
  Add({.OriginName = "tool.bin", .Action = ActionBytePatch},
      WriteBytePatch({.NewLength = 6, .PatchMode = 1, .Records = {{.Offset = 5, .Bytes = {'2'}}}}));
  update_.Backup = 1;
  const std::string no_backup = "{red} has been skipped, error: Cannot read file \"" + File("hard.bin") +
                                "\". Other names (hard links) lead to the same file, which may lie outside the "
                                "destination folder\r\n";
  std::string expected = Opening(5);
  expected += Heading("hard.bin", 0) + no_backup + Heading("hard.bin", 1) + no_backup + Heading("hard.bin", 2) + no_backup;
  expected += Heading("app.bin", 3) + "{white}OK\r\n" + Heading("tool.bin", 4) + "{white}OK\r\n";
  expected += "{white}\r\n{red}Update finished with errors: 3 of 5 files not updated !\r\n<progress 0><refresh>";
  EXPECT_EQ(Run(), expected);
  EXPECT_EQ(GetFileAttributesA(File("hard.bin.bak").c_str()), INVALID_FILE_ATTRIBUTES);

  // Without backups the change in place itself refuses it: every other name would change too.
  update_.Backup = 0;
  update_.Items.resize(2);
  const std::string in_place = "{red} has been skipped, error: Cannot change file \"" + File("hard.bin") +
                               "\" in place. Other names (hard links) lead to the same file, and they would change "
                               "too\r\n";
  const std::string again = Run();
  EXPECT_NE(again.find(Heading("hard.bin", 0) + in_place + Heading("hard.bin", 1) + in_place), std::string::npos)
      << again;
  EXPECT_EQ(ReadFileBytes(Outside("victim.bin")), Bytes("original"));
  EXPECT_EQ(ReadFileBytes(Outside("secret.bin")), Bytes("secret"));
  EXPECT_EQ(ReadFileBytes(Outside("other.bin")), Bytes("other"));
  EXPECT_EQ(ReadFileBytes(File("app.bin")), Bytes("version 2"));
  EXPECT_EQ(ReadFileBytes(File("app.bin.bak")), Bytes("version 1"));
  EXPECT_EQ(ReadFileBytes(File("tool.bin")), Bytes("tool 2"));
  EXPECT_EQ(ReadFileBytes(File("tool.bin.bak")), Bytes("tool 1"));
}

// Wide calls with the "\\?\" form reach paths of any length; the test reads and writes its files
// that way.
std::wstring LongForm(const std::string& path) { return L"\\\\?\\" + std::wstring(path.begin(), path.end()); }

void WriteLong(const std::string& path, std::string_view text) {
  UniqueHandle file(CreateFileW(LongForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  ASSERT_TRUE(file) << GetLastError();
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
}

std::string ReadLong(const std::string& path) {
  UniqueHandle file(CreateFileW(LongForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return "(missing)";
  char buffer[256];
  DWORD read = 0;
  ReadFile(file.Get(), buffer, sizeof(buffer), &read, nullptr);
  return std::string(buffer, read);
}

// Targets in a folder whose path is longer than MAX_PATH: the system's temporary-file call took
// at most MAX_PATH - 14 characters, the ANSI calls at most MAX_PATH.
TEST_F(UpdateRunTest, ReplacementsBackupsPatchesAndDeletionsWorkInALongFolder) {
  std::string folder = folder_.Path();
  std::string below;
  while (folder.size() < 300) {
    const std::string name = std::string(60, 'f');
    folder += name + "\\";
    below += name + "\\";
    ASSERT_TRUE(CreateDirectoryW(LongForm(folder).c_str(), nullptr));
  }
  WriteLong(folder + "a", "version 1");
  WriteLong(folder + "b", "hello");
  WriteLong(folder + "c", "doomed");
  update_.Backup = 1;
  Add({.OriginName = "a", .Path = below, .Action = ActionReplaceFile}, Bytes("version 2"));
  Add({.OriginName = "b", .Path = below, .Action = ActionBytePatch},
      WriteBytePatch({.NewLength = 5, .PatchMode = 1, .Records = {{.Offset = 0, .Bytes = {'j'}}}}));
  Add({.OriginName = "c", .Path = below, .Action = ActionDeleteFile});
  Add({.OriginName = "d", .Path = below + "new", .Action = ActionReplaceFile}, Bytes("new"));
  std::string transcript = Run();
  EXPECT_EQ(transcript.find("{red}"), std::string::npos) << transcript;
  EXPECT_EQ(ReadLong(folder + "a"), "version 2");
  EXPECT_EQ(ReadLong(folder + "a.bak"), "version 1");
  EXPECT_EQ(ReadLong(folder + "b"), "jello");
  EXPECT_EQ(ReadLong(folder + "b.bak"), "hello");
  EXPECT_EQ(ReadLong(folder + "c"), "(missing)");
  EXPECT_EQ(ReadLong(folder + "c.bak"), "doomed");
  EXPECT_EQ(ReadLong(folder + "new\\d"), "new");
  // The temporary folder's own removal uses the short calls: empty it here.
  for (const char* name : {"a", "a.bak", "b", "b.bak", "c.bak", "new\\d"}) DeleteFileW(LongForm(folder + name).c_str());
  RemoveDirectoryW(LongForm(folder + "new").c_str());
  while (folder.size() > folder_.Path().size()) {
    RemoveDirectoryW(LongForm(folder).c_str());
    folder.resize(folder.size() - 61);
  }
}

}  // namespace
}  // namespace sfx::test
