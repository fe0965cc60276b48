// The journal of an all-or-nothing run: what is written is read back, and a journal that does
// not hold together, or that names files not of our making, is refused before anything acts
// on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.h"
#include "base/fnv1a.h"
#include "engine/run_journal.h"

namespace sfx {
namespace {

const RunJournal kJournal{.Backup = 1,
                          .Committed = 1,
                          .Entries = {{"bin", "app.exe", "sfx1a-3.tmp", "sfx1a-3.old", 0x1122334455667788u, 7},
                                      {"", "new.txt", "sfx1a-4.tmp", "", 0xFFFFFFFF00000001u, 0xFEDCBA98u},
                                      {"", "gone.dll", "", "sfx1a-5.old"}}};

std::string Failure(const RunJournal& journal) {
  try {
    ReadRunJournal(WriteRunJournal(journal));
    return "read";
  } catch (const Error& error) {
    return error.Message();
  }
}

TEST(RunJournal, WhatIsWrittenIsReadBack) {
  EXPECT_EQ(ReadRunJournal(WriteRunJournal(kJournal)), kJournal);
  EXPECT_EQ(ReadRunJournal(WriteRunJournal({})), RunJournal{});
}

TEST(RunJournal, AJournalThatDoesNotHoldTogetherIsRefused) {
  const std::vector<uint8_t> bytes = WriteRunJournal(kJournal);
  const std::string damaged = "The journal of an interrupted update is damaged";
  std::vector<uint8_t> flipped = bytes;
  flipped[20] ^= 1;
  std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
  for (const auto& [why, broken] : {std::pair{"a byte changed", flipped}, std::pair{"cut short", cut},
                                    std::pair{"empty", std::vector<uint8_t>{}}}) {
    try {
      ReadRunJournal(broken);
      ADD_FAILURE() << why << ": read";
    } catch (const Error& error) {
      EXPECT_EQ(error.Message(), damaged) << why;
    }
  }
}

// A journal left by an older installer, whose names are in the system's code page, is read and
// marked so; what is written is always of the current form.
TEST(RunJournal, AnOlderInstallersJournalIsRead) {
  std::vector<uint8_t> bytes = WriteRunJournal(kJournal);
  EXPECT_FALSE(ReadRunJournal(bytes).SystemCodePageNames);
  bytes[7] = '2';
  bytes.resize(bytes.size() - 8);
  const uint64_t checksum = Fnv1a64(bytes);
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(checksum >> (8 * i)));
  RunJournal older = kJournal;
  older.SystemCodePageNames = true;
  EXPECT_EQ(ReadRunJournal(bytes), older);
}

// The journal lies in a folder that others may write: its new and old files must be names of
// our making in the target's folder. (The targets themselves are found with the run's checks.)
TEST(RunJournal, OnlyNamesOfOurMakingAreTaken) {
  const std::string damaged = "The journal of an interrupted update is damaged";
  struct Case {
    JournalEntry entry;
    const char* why;
  };
  for (const Case& bad : {
           Case{{"", "a.exe", "a.exe", ""}, "a new file that is not ours"},
           Case{{"", "a.exe", "sfx1-1.tmp", "b.exe"}, "an old file that is not ours"},
           Case{{"", "a.exe", "sfx1-1.tmp", "..\\sfx1-1.old"}, "an old file elsewhere"},
           Case{{"", "a.exe", "sfxzz-1.tmp", ""}, "not our digits"},
       }) {
    EXPECT_EQ(Failure({.Entries = {bad.entry}}), damaged) << bad.why;
  }
  EXPECT_TRUE(IsTemporaryName("sfx1a-3.tmp"));
  EXPECT_TRUE(IsTemporaryName("sfx1a-3.old"));
  EXPECT_FALSE(IsTemporaryName("sfx1a3.tmp"));
  EXPECT_FALSE(IsTemporaryName("sfx-3.tmp"));
  EXPECT_FALSE(IsTemporaryName("sfx1a-.tmp"));
}

}  // namespace
}  // namespace sfx
