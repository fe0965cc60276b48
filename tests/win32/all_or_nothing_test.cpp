// All-or-nothing runs over real files: every item's result is made and checked beside its
// target first, and only then do the files change, all of them; a failure in preparing or in
// changing them, or a kill in the middle, leaves every file at one version and no file of ours
// behind. And what every run does first on its destination: one run at a time, and the files of
// a run ended by force settled or removed.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "authoring/codec/delta_encode.h"
#include "base/error.h"
#include "base/unique_handle_win32.h"
#include "codec/delta_data.h"
#include "driver/driver.h"
#include "driver/installer_run.h"
#include "driver/recording_display.h"
#include "driver/update_run_fixture.h"
#include "engine/content_hash_win32.h"
#include "engine/destination_lock_win32.h"
#include "engine/update_run_win32.h"

namespace sfx::test {
namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> HashOf(std::string_view text) {
  const Sha256Digest digest = Sha256OfBytes(Bytes(text));
  return {digest.begin(), digest.end()};
}

std::string Content(const std::string& seed) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += seed + " line " + std::to_string(i % 37) + "\r\n";
  return text;
}

class AllOrNothingTest : public UpdateRunFixture {
 protected:
  void SetUp() override {
    UpdateRunFixture::SetUp();
    update_.AllOrNothing = 1;
    for (const auto& [name, text] : old_) WriteFileBytes(File(name), Bytes(text));
    const auto v1 = [&](const std::string& name) { return Keep(HashOf(old_.at(name))); };
    const auto v2 = [&](const std::string& name) { return Keep(HashOf(new_.at(name))); };
    Add({.OriginName = "app.exe", .Action = ActionRebuildFile,
         .DecodedSize = static_cast<int32_t>(new_.at("app.exe").size()), .SourceHash = v1("app.exe"),
         .ResultHash = v2("app.exe")},
        MakeDelta(Bytes(old_.at("app.exe")), Bytes(new_.at("app.exe")), kDeltaLzmaAfterOld).value());
    Add({.OriginName = "readme.txt", .Action = ActionReplaceFile, .SourceHash = v1("readme.txt"),
         .ResultHash = v2("readme.txt")},
        Bytes(new_.at("readme.txt")));
    Add({.OriginName = "added.dll", .Action = ActionReplaceFile, .ResultHash = v2("added.dll")}, Bytes(new_.at("added.dll")));
    Add({.OriginName = "removed.dat", .Action = ActionDeleteFile, .SourceHash = v1("removed.dat")});
  }

  std::span<const uint8_t> Keep(std::vector<uint8_t> hash) { return data_.emplace_back(std::move(hash)); }

  // The destination's files and their contents.
  std::map<std::string, std::string> Contents() const { return ContentsOf(folder_.Path()); }
  std::map<std::string, std::string> OldVersion() const { return {old_.begin(), old_.end()}; }
  std::map<std::string, std::string> NewVersion() const {
    return {{"app.exe", new_.at("app.exe")}, {"readme.txt", new_.at("readme.txt")}, {"added.dll", new_.at("added.dll")}};
  }

  std::size_t RunWith(const std::function<void()>& moved, std::string& transcript) {
    RecordingRunDisplay display;
    const std::size_t result = RunUpdate(update_, Wide(update_.DefaultDir), display, moved);
    transcript = display.transcript;
    return result;
  }

  const std::map<std::string, std::string> old_{
      {"app.exe", Content("program 1")}, {"readme.txt", "readme 1"}, {"removed.dat", "to be removed"}};
  const std::map<std::string, std::string> new_{
      {"app.exe", Content("program 1") + "and a fix"}, {"readme.txt", "readme 2"}, {"added.dll", "new library"}};
};

TEST_F(AllOrNothingTest, EveryFileChangesOnceAllAreReadyAndNothingOfOursIsLeft) {
  update_.Backup = 1;
  std::string transcript;
  EXPECT_EQ(RunWith({}, transcript), 0u) << transcript;
  std::map<std::string, std::string> expected = NewVersion();
  expected["app.exe.bak"] = old_.at("app.exe");
  expected["readme.txt.bak"] = old_.at("readme.txt");
  expected["removed.dat.bak"] = old_.at("removed.dat");
  EXPECT_EQ(Contents(), expected);
  const std::string ready = "{white}ready\r\n";
  EXPECT_NE(transcript.find("{white}Preparing [{lilac}app.exe{white}]  ...  <progress 0><refresh>" + ready +
                            "{white}Preparing [{lilac}readme.txt{white}]  ...  <progress 1><refresh>" + ready),
            std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find("{white}Every file is ready and checked; changing them all ...  <refresh>{white}OK\r\n"
                            "{white}\r\n{white}Update installed successfully !\r\n"),
            std::string::npos)
      << transcript;

  // And again: everything is current, nothing changes.
  update_.Backup = 0;
  EXPECT_EQ(RunWith({}, transcript), 0u) << transcript;
  EXPECT_EQ(Contents(), expected);
}

// Anything found while the results are made (another version, a file in use, damaged data)
// stops the run before any file changes.
TEST_F(AllOrNothingTest, AFailureWhilePreparingChangesNothing) {
  struct Case {
    const char* why;
    std::function<void()> spoil;
  };
  UniqueHandle held;
  for (const Case& fault : {
           Case{"another version", [&] { WriteFileBytes(File("readme.txt"), Bytes("readme 1, edited")); }},
           Case{"a file in use", [&] {
                  held = UniqueHandle(CreateFileA(File("removed.dat").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                  OPEN_EXISTING, 0, nullptr));
                }},
           Case{"damaged data", [&] { update_.Items[0].DataSize -= 3; }},
       }) {
    SCOPED_TRACE(fault.why);
    for (const auto& [name, text] : old_) WriteFileBytes(File(name), Bytes(text));
    const std::vector<TFileItem> items = update_.Items;
    fault.spoil();
    const std::map<std::string, std::string> before = Contents();
    std::string transcript;
    EXPECT_EQ(RunWith({}, transcript), kRunChangedNothing) << transcript;
    held = UniqueHandle();
    update_.Items = items;
    EXPECT_EQ(Contents(), before);
    EXPECT_EQ(transcript.find("Every file is ready"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("{red}The update was not installed: no file has been changed.\r\n"), std::string::npos)
        << transcript;
  }
}

// A move that fails in the middle of the commit (here a program opens a file that is still to
// be moved aside) puts every file back.
TEST_F(AllOrNothingTest, AFailureWhileChangingPutsEveryFileBack) {
  update_.Backup = 1;
  UniqueHandle held;
  int moves = 0;
  std::string transcript;
  const std::size_t result = RunWith(
      [&] {
        if (++moves == 2) {
          held = UniqueHandle(CreateFileA(File("removed.dat").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
        }
      },
      transcript);
  held = UniqueHandle();
  EXPECT_EQ(result, kRunChangedNothing) << transcript;
  EXPECT_EQ(Contents(), OldVersion());
  EXPECT_NE(transcript.find("{red}Cannot move file \"" + File("removed.dat") + "\"."), std::string::npos) << transcript;
}

// Two runs on one destination would undo each other's work: the second waits for its turn.
TEST_F(AllOrNothingTest, OneRunAtATimeOnADestination) {
  {
    const DestinationLock other_run(Wide(folder_.Path()));
    RecordingRunDisplay display;
    try {
      RunUpdate(update_, Wide(update_.DefaultDir), display);
      ADD_FAILURE() << "ran beside another run";
    } catch (const Error& failure) {
      EXPECT_EQ(failure.Message(), "Another installer is updating the folder \"" + folder_.Path() +
                                       "\": wait until it has ended, then start this one again");
    }
  }
  // The lock goes with the run that held it.
  EXPECT_EQ(Contents(), OldVersion());
}

// Files of ours that a run ended by force left behind go at the next run, but not those that a
// run still at work holds open, nor a file that only looks like one of ours.
TEST_F(AllOrNothingTest, FilesLeftByARunEndedByForceAreRemoved) {
  for (const char* name : {"sfx1f-2.tmp", "sfx1f-3.old", "sfx9-9.tmp", "sfxpatch.txt"}) WriteFileBytes(File(name), Bytes("x"));
  UniqueHandle still_at_work(CreateFileA(File("sfx9-9.tmp").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  std::string transcript;
  EXPECT_EQ(RunWith({}, transcript), 0u) << transcript;
  still_at_work = UniqueHandle();
  const std::string removed = "{white}Removed a file left by an update that was cut short: ";
  EXPECT_NE(transcript.find(removed + File("sfx1f-2.tmp") + "\r\n"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find(removed + File("sfx1f-3.old") + "\r\n"), std::string::npos) << transcript;
  std::map<std::string, std::string> expected = NewVersion();
  expected["sfx9-9.tmp"] = "x";
  expected["sfxpatch.txt"] = "x";
  EXPECT_EQ(Contents(), expected);
}

// The installer itself, ended by force after each move of its commit: the next start on that
// destination finds the journal before anything else and leaves every file at one version,
// byte for byte, with nothing of ours left behind.
class KilledCommitTest : public InstallerFixture {
 protected:
  KilledCommitTest() {
    update_.AllOrNothing = 1;
    const auto hash = [](std::string_view text) { return HashOf(text); };
    update_.Items = {
        {.OriginName = "app.exe", .Action = ActionReplaceFile, .Data = Bytes("app 2"), .SourceHash = hash("app 1"),
         .ResultHash = hash("app 2")},
        {.OriginName = "lib.dll", .Action = ActionReplaceFile, .Data = Bytes("lib 2"), .SourceHash = hash("lib 1"),
         .ResultHash = hash("lib 2")},
        {.OriginName = "added.txt", .Action = ActionReplaceFile, .Data = Bytes("added"), .ResultHash = hash("added")},
        {.OriginName = "gone.txt", .Action = ActionDeleteFile, .SourceHash = hash("gone")},
    };
  }

  void PutOldVersion() {
    for (const std::string& name : FolderNames(product_.Path())) DeleteFileA(Product(name).c_str());
    for (const auto& [name, text] : kOld) WriteFileBytes(Product(name), Bytes(text));
  }

  DWORD RunSilently(const std::string& arguments) {
    Program program = Start(arguments);
    return program.WaitForExit(30000).value_or(999);
  }

  std::map<std::string, std::string> Contents() const { return ContentsOf(product_.Path()); }

  const std::map<std::string, std::string> kOld{{"app.exe", "app 1"}, {"lib.dll", "lib 1"}, {"gone.txt", "gone"}};
  const std::map<std::string, std::string> kNew{{"app.exe", "app 2"}, {"lib.dll", "lib 2"}, {"added.txt", "added"}};
};

TEST_F(KilledCommitTest, TheNextStartLeavesEveryFileOldOrEveryFileNew) {
  // Two moves for each replaced file, one for the new file and one for the deletion.
  constexpr int kMoves = 6;
  const std::vector<UpdateItemSource> items = update_.Items;
  std::set<std::string> outcomes;
  for (int stop = 1; stop <= kMoves; ++stop) {
    SCOPED_TRACE("stopped after move " + std::to_string(stop));
    PutOldVersion();
    update_.Items = items;
    SetEnvironmentVariableA("SFXPATCH_STOP_AFTER_MOVES", std::to_string(stop).c_str());
    EXPECT_EQ(RunSilently("/S"), 99u);
    SetEnvironmentVariableA("SFXPATCH_STOP_AFTER_MOVES", nullptr);
    EXPECT_TRUE(FolderNames(product_.Path()).contains("sfxpatch.journal"));

    // The next installer on this destination: it settles the journal first, then finds its one
    // item of another version and changes nothing itself.
    update_.Items = {{.OriginName = "app.exe", .Action = ActionReplaceFile, .Data = Bytes("x"),
                      .SourceHash = HashOf("no such version")}};
    const std::string log = work_.File("settle.log");
    EXPECT_EQ(RunSilently("/S \"/LOG=" + log + "\""), 6u);
    const std::vector<uint8_t> bytes = ReadFileBytes(log);
    const std::string text(bytes.begin(), bytes.end());
    const std::map<std::string, std::string> contents = Contents();
    if (contents == kNew) {
      EXPECT_NE(text.find("An update that was cut short has been completed"), std::string::npos) << text;
      outcomes.insert("new");
    } else {
      EXPECT_EQ(contents, kOld);
      EXPECT_NE(text.find("An update that was cut short has been undone"), std::string::npos) << text;
      outcomes.insert("old");
    }
  }
  // Cut before the last move the update is undone; after it, completed.
  EXPECT_EQ(outcomes, (std::set<std::string>{"new", "old"}));

  // A file that someone else puts at a new file's name after the kill is theirs: going back
  // keeps it. (Move 5 brings "added.txt" in; the deletion's move has not been made.)
  PutOldVersion();
  update_.Items = items;
  SetEnvironmentVariableA("SFXPATCH_STOP_AFTER_MOVES", "5");
  EXPECT_EQ(RunSilently("/S"), 99u);
  SetEnvironmentVariableA("SFXPATCH_STOP_AFTER_MOVES", nullptr);
  // Ours is moved away rather than deleted: a file made after a deletion may get the deleted
  // one's number on the Linux file systems under Wine (NTFS adds a sequence number), and would
  // then be ours by its identity.
  ASSERT_TRUE(MoveFileA(Product("added.txt").c_str(), work_.File("ours.txt").c_str()));
  WriteFileBytes(Product("added.txt"), Bytes("theirs"));
  update_.Items = {};
  EXPECT_EQ(RunSilently("/S"), 0u);
  std::map<std::string, std::string> old_and_theirs = kOld;
  old_and_theirs["added.txt"] = "theirs";
  EXPECT_EQ(Contents(), old_and_theirs);
  DeleteFileA(work_.File("ours.txt").c_str());

  // And a plain rerun after a kill finishes the job.
  PutOldVersion();
  update_.Items = items;
  SetEnvironmentVariableA("SFXPATCH_STOP_AFTER_MOVES", "3");
  EXPECT_EQ(RunSilently("/S"), 99u);
  SetEnvironmentVariableA("SFXPATCH_STOP_AFTER_MOVES", nullptr);
  EXPECT_EQ(RunSilently("/S"), 0u);
  EXPECT_EQ(Contents(), kNew);
}

}  // namespace
}  // namespace sfx::test
