// The update run over real files, reporting to a display that records what it is told: the
// exact log (texts, pieces, colours), the progress positions and the repaints.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "authoring/patch_writer.h"
#include "base/colours.h"
#include "base/cp1251.h"
#include "base/language.h"
#include "base/system_error_win32.h"
#include "base/unique_handle_win32.h"
#include "driver/driver.h"
#include "engine/update_run_win32.h"

namespace sfx::test {
namespace {

// The run as one text: each log call writes its colour as {white}, {lilac} or {red} before its
// text, a line adds CR LF, and the other calls show as <progress N>, <paint> and <refresh>.
class RecordingDisplay : public RunDisplay {
 public:
  std::string transcript;
  std::vector<TextPiece> pieces;  // every piece logged, with where it came from

  void LogLine(const MixedText& text, uint32_t colour) override {
    LogText(text, colour);
    transcript += "\r\n";
  }
  void LogText(const MixedText& text, uint32_t colour) override {
    transcript += colour == White ? "{white}" : colour == Lilac ? "{lilac}" : colour == Red ? "{red}" : "{?}";
    LogAppend(text);
  }
  void LogAppend(const MixedText& text) override {
    transcript += text.Bytes();
    pieces.insert(pieces.end(), text.Pieces().begin(), text.Pieces().end());
  }
  void SetProgress(int32_t position) override { transcript += "<progress " + std::to_string(position) + ">"; }
  void PaintPageNow() override { transcript += "<paint>"; }
  void RefreshPage() override { transcript += "<refresh>"; }
};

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

// A destination folder with an update description whose items view data kept here.
class UpdateRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetInterfaceLanguage(kEnglish);
    update_.DefaultDir = folder_.Path();
  }
  void TearDown() override { SetInterfaceLanguage(kEnglish); }

  TFileItem& Add(TFileItem item, std::vector<uint8_t> data = {}) {
    const auto& kept = data_.emplace_back(std::move(data));
    item.Data = kept;
    if (item.DataSize == 0) item.DataSize = static_cast<int32_t>(kept.size());
    return update_.Items.emplace_back(std::move(item));
  }
  std::string Run() {
    RecordingDisplay display;
    RunUpdate(update_, display);
    pieces_ = display.pieces;
    return display.transcript;
  }
  std::string File(const std::string& name) const { return folder_.File(name); }

  TempFolder folder_;
  TUpdateFile update_;
  std::deque<std::vector<uint8_t>> data_;
  std::vector<TextPiece> pieces_;
};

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
  expected += Heading("folder.bin", 1) + "{red}not found in " + folder_.Path() + "\r\n";
  expected += Heading("five.bin", 2) + "{red}wrong file size 5 need 6\r\n";
  expected += Heading("absent.txt", 3) + "{red}wrong file size 0 need 3\r\n";
  expected += Heading("five.bin", 4) + skipped + "Stream read error\r\n";
  expected += Heading("evil.exe", 5) + skipped + "Target is outside the destination folder: " + folder_.Path() +
              "..\\evil.exe\r\n";
  expected += Heading("keep.txt", 6) + skipped + "Cannot create file \"" + missing_folder +
              "keep.txt\". " + SystemErrorText(ERROR_PATH_NOT_FOUND) + "\r\n";
  expected += Heading("keep.txt", 7) + skipped + "Stream write error\r\n";
  expected += Heading("five.bin", 8) + "{white}OK\r\n";
  expected += "{white}\r\n{red}Update finished with errors: 8 of 9 files not updated !\r\n<progress 0><refresh>";
  EXPECT_EQ(Run(), expected);

  EXPECT_EQ(ReadFileBytes(File("five.bin")), Bytes("12345"));
  EXPECT_EQ(ReadFileBytes(File("keep.txt")), Bytes("original"));
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(File("*.tmp").c_str(), &found);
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

TEST_F(UpdateRunTest, AccessDeniedAddsTheAdministratorHintOnceUnlessAReadOnlyFileOrAFolderIsInTheWay) {
  WriteFileBytes(File("read-only.txt"), Bytes("read-only"));
  SetFileAttributesA(File("read-only.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  CreateDirectoryA(File("folder.txt").c_str(), nullptr);
  Add({.OriginName = "read-only.txt", .Action = ActionDeleteFile});
  Add({.OriginName = "folder.txt", .Action = ActionDeleteFile});
  // A file that another program holds open cannot be replaced: access is denied, and rights
  // are what the user is pointed to.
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
  const std::string hint =
      "{red}The update may need to be started as administrator: right-click it and choose \"Run as administrator\".\r\n";
  std::string expected = Opening(4);
  expected += Heading("read-only.txt", 0) + skipped + "Cannot delete file \"" + File("read-only.txt") +
              "\". The file is read-only\r\n";
  expected += Heading("folder.txt", 1) + skipped + "Cannot delete file \"" + File("folder.txt") +
              "\". A folder of that name is in the way\r\n";
  expected += Heading("a.txt", 2) + denied("a.txt") + hint + Heading("b.txt", 3) + denied("b.txt");
  expected += "{white}\r\n{red}Update finished with errors: 4 of 4 files not updated !\r\n<progress 0><refresh>";
  EXPECT_EQ(Run(), expected);
  held.clear();
  EXPECT_EQ(ReadFileBytes(File("read-only.txt")), Bytes("read-only"));
  SetFileAttributesA(File("read-only.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
  for (const char* name : {"a.txt", "b.txt"}) EXPECT_EQ(ReadFileBytes(File(name)), Bytes("held"));
}

TEST_F(UpdateRunTest, RussianTextsNamesAndMessagesKeepTheirCodePages) {
  SetInterfaceLanguage(kRussian);
  WriteFileBytes(File("a.bin"), Bytes("1"));
  Add({.OriginName = "a.bin", .Action = ActionDeleteFile});
  Add({.OriginName = "b.bin", .Action = ActionBytePatch});
  WriteFileBytes(File("z.bin"), Bytes("1"));
  Add({.OriginName = "z.bin", .Action = ActionBytePatch, .CheckSize = 1, .Size = 2});
  Add({.OriginName = "c.bin", .Action = ActionReplaceFile, .DataSize = -1});
  auto heading = [](const std::string& name, int index) {
    return "{white}" + Text("Обновление ["_cp1251) + "{lilac}" + name + "{white}]  ...  <progress " +
           std::to_string(index) + "><refresh>";
  };
  std::string expected = "{white}" + Text("Обновляемых файлов: 4"_cp1251) + "\r\n{white}\r\n<paint><refresh>";
  expected += heading("a.bin", 0) + "{white}OK\r\n";
  expected += heading("b.bin", 1) + "{red}" + Text("не найден в "_cp1251) + folder_.Path() + "\r\n";
  expected += heading("z.bin", 2) + "{red}" + Text("не верный размер файла 1 надо 2"_cp1251) + "\r\n";
  expected += heading("c.bin", 3) + "{red}" + Text("пропущен из-за ошибки: Stream write error"_cp1251) + "\r\n";
  expected += "{white}\r\n{red}" + Text("Обновление завершено с ошибками: не обновлено 3 из 4 файлов !"_cp1251) +
              "\r\n<progress 0><refresh>";
  EXPECT_EQ(Run(), expected);

  // The interface's texts convert with the interface language's code page; the file names, the
  // folder and the system's message with the system's.
  for (const auto& piece : pieces_) {
    bool from_system = piece.Bytes == "a.bin" || piece.Bytes == "b.bin" || piece.Bytes == "z.bin" || piece.Bytes == "c.bin" ||
                       piece.Bytes == folder_.Path() || piece.Bytes == "Stream write error";
    EXPECT_EQ(piece.Source, from_system ? TextSource::System : TextSource::Interface) << piece.Bytes;
  }
}

}  // namespace
}  // namespace sfx::test
