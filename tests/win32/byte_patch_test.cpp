// Byte patches applied to real files.
#include <gtest/gtest.h>

#include "common/failure_message.h"

#include <memory>
#include <optional>
#include <random>
#include <set>

#include "authoring/codec/patch_writer.h"
#include "base/error.h"
#include "base/system_error_win32.h"
#include "base/unique_handle_win32.h"
#include "codec/byte_patch_data.h"
#include "driver/driver.h"
#include "engine/byte_patch_win32.h"
#include "engine/patched_copy_win32.h"

namespace sfx::test {
namespace {

// An item viewing Data, as the loaded package's items do: the caller keeps Data alive.
TFileItem PatchItem(std::span<const uint8_t> data) {
  // DataSize starts as the span's length; the bad-data test overwrites it afterwards to try a size
  // that disagrees with the data.
  return TFileItem{.Action = ActionBytePatch, .Data = data, .DataSize = static_cast<int32_t>(data.size())};
}

// The message the applier fails with, or "" when it succeeds.
std::string ApplyError(const std::string& target, const TFileItem& item) {
  return FailureMessage([&] { ApplyBytePatch(Wide(target), item); });
}

// The bytes count up from First and wrap at 256: Sequence(3) is {1, 2, 3}, and Sequence(3, 255) is
// {255, 0, 1}.
std::vector<uint8_t> Sequence(std::size_t size, uint8_t first = 1) {
  std::vector<uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(first + i);
  return bytes;
}

// Before is written to the target, Patch is encoded and applied, and After is the whole file
// expected afterwards.
struct OutcomeCase {
  const char* why;
  std::vector<uint8_t> before;
  BytePatchSource patch;
  std::vector<uint8_t> after;
};

// A worked case: the first one cuts 10 bytes to {1, 2, 3, 4}, then its record at offset 6
// lengthens the file to 7 bytes, and offsets 4 and 5 read as zeros. In the "no records counted"
// case, RecordCount 0 outweighs the one record present, so only the length applies.
const std::vector<OutcomeCase>& OutcomeCases() {
  static const std::vector<OutcomeCase> cases = {
      {"shortened, then lengthened by a record past the end", Sequence(10),
       {.NewLength = 4, .PatchMode = 0, .Records = {{.Offset = 6, .Bytes = {0xEE}}}},
       {1, 2, 3, 4, 0, 0, 0xEE}},
      {"lengthened with zeros, other mode writes nothing", Sequence(3),
       {.NewLength = 6, .PatchMode = 2, .Records = {{.Offset = 0, .Bytes = {9}}}},
       {1, 2, 3, 0, 0, 0}},
      {"same length, only the records change bytes", Sequence(5),
       {.NewLength = 5, .PatchMode = 0, .Records = {{.Offset = 0, .Bytes = {0xA0}}, {.Offset = 4, .Bytes = {0xA4}}}},
       {0xA0, 2, 3, 4, 0xA4}},
      {"later records overwrite earlier ones", Sequence(6),
       {.NewLength = 6, .PatchMode = 1,
        .Records = {{.Offset = 1, .Bytes = {0xB1, 0xB2, 0xB3, 0xB4}}, {.Offset = 3, .Bytes = {0xC3, 0xC4, 0xC5}},
                    {.Offset = 0, .Bytes = {0xD0, 0xD1}}}},
       {0xD0, 0xD1, 0xB2, 0xC3, 0xC4, 0xC5}},
      {"a run across the end, an empty run, a run past the end", Sequence(4),
       {.NewLength = 4, .PatchMode = 1,
        .Records = {{.Offset = 3, .Bytes = {0xE3, 0xE4}}, {.Offset = 1, .Length = 0}, {.Offset = 7, .Bytes = {0xF7}}}},
       {1, 2, 3, 0xE3, 0xE4, 0, 0, 0xF7}},
      {"no records counted: only the length", Sequence(4),
       {.NewLength = 2, .PatchMode = 0, .Records = {{.Offset = 0, .Bytes = {9}}}, .RecordCount = 0},
       {1, 2}},
      {"emptied", Sequence(4), {.NewLength = 0, .PatchMode = 1}, {}},
  };
  // The list is static and built once, so the in-place test and the patched-copy test check the
  // same cases.
  return cases;
}

TEST(BytePatch, SetsTheLengthThenWritesTheRecordsInOrder) {
  TempFolder folder;
  for (const auto& c : OutcomeCases()) {
    // The target is rewritten for every case, so each patch starts from its own Before and not
    // from the previous result.
    std::string target = folder.File("target.bin");
    WriteFileBytes(target, c.before);
    EXPECT_EQ(ApplyError(target, PatchItem(WriteBytePatch(c.patch))), "") << c.why;
    EXPECT_EQ(ReadFileBytes(target), c.after) << c.why;
    EXPECT_EQ(FolderNames(folder.Path()), std::set<std::string>{"target.bin"}) << c.why << ": the undo record was left";
  }
}

TEST(BytePatch, APatchedCopyHoldsTheResultAndLeavesTheTargetAsItWas) {
  TempFolder folder;
  const std::string target = folder.File("target.bin");
  for (const auto& c : OutcomeCases()) {
    WriteFileBytes(target, c.before);
    const auto data = WriteBytePatch(c.patch);
    // The copy is made beside the target and holds the patched bytes while the target keeps its
    // old ones.
    std::unique_ptr<NewFileBeside> copy = BytePatchedCopy(ContainedTarget(Wide(folder.Path()), Wide(target)), PatchItem(data));
    EXPECT_EQ(ContentOf(copy->Handle()), c.after) << c.why;
    EXPECT_EQ(ReadFileBytes(target), c.before) << c.why;
    // Dropping the copy must remove its file, so the folder check below finds only the target.
    copy.reset();
    EXPECT_EQ(FolderNames(folder.Path()), std::set<std::string>{"target.bin"}) << c.why << ": the copy was left";
  }
}

TEST(BytePatch, ManyScatteredRecordsOverSeveralPagesMatchOneWriteAtATime) {
  // A fixed seed gives every run the same file and records.
  std::mt19937 random(7);
  std::vector<uint8_t> file(300 * 1024);
  for (auto& b : file) b = static_cast<uint8_t>(random());
  // In Single, NewLength is 1000 short and offsets reach 5000 past the old end, so many one-byte
  // records land past the new length and lengthen the file again.
  BytePatchSource single{.NewLength = static_cast<int32_t>(file.size()) - 1000, .PatchMode = 0};
  BytePatchSource runs{.NewLength = static_cast<int32_t>(file.size()), .PatchMode = 1};
  for (int i = 0; i < 20000; ++i) {
    single.Records.push_back({.Offset = static_cast<int32_t>(random() % (file.size() + 5000)),
                              .Bytes = {static_cast<uint8_t>(random())}});
  }
  for (int i = 0; i < 200; ++i) {
    // Runs are up to 100000 bytes long at offsets anywhere in the file, so many of them run past
    // its end.
    runs.Records.push_back({.Offset = static_cast<int32_t>(random() % file.size()),
                            .Bytes = Sequence(1 + random() % 100000, static_cast<uint8_t>(i))});
  }
  TempFolder folder;
  for (const auto* patch : {&single, &runs}) {
    // The expected file is modelled directly: cut or pad to NewLength, then copy each record in
    // order, padding with zeros wherever a record starts past the current end.
    std::vector<uint8_t> expected = file;
    expected.resize(static_cast<std::size_t>(patch->NewLength));
    for (const auto& record : patch->Records) {
      std::size_t end = static_cast<std::size_t>(record.Offset) + record.Bytes.size();
      if (end > expected.size()) expected.resize(end);
      std::copy(record.Bytes.begin(), record.Bytes.end(), expected.begin() + record.Offset);
    }
    std::string target = folder.File("big.bin");
    WriteFileBytes(target, file);
    ASSERT_EQ(ApplyError(target, PatchItem(WriteBytePatch(*patch))), "");
    // A plain comparison keeps a failure from printing two 300 KiB vectors.
    EXPECT_TRUE(ReadFileBytes(target) == expected) << "mode " << patch->PatchMode;
  }
}

TEST(BytePatch, BadPatchDataLeavesTheFileUntouched) {
  // The record at offset 5 lies past NewLength 2, so the good data itself lengthens the file.
  BytePatchSource good{.NewLength = 2, .PatchMode = 1,
                       .Records = {{.Offset = 0, .Bytes = {7, 7}}, {.Offset = 5, .Bytes = {8, 8, 8}}}};
  std::vector<uint8_t> good_data = WriteBytePatch(good);
  struct Case {
    const char* why;
    std::vector<uint8_t> data;
    std::string message;
    std::optional<int32_t> data_size;  // replaces the data's length as DataSize
  };
  std::vector<Case> cases;
  // The data is cut to nothing, to 15 bytes, to 25 bytes and to one byte short of whole; each cut
  // must fail as a read past the end of the data.
  for (std::size_t size : {std::size_t{0}, std::size_t{15}, std::size_t{16 + 8 + 1}, good_data.size() - 1}) {
    cases.push_back({"cut short", {good_data.begin(), good_data.begin() + static_cast<std::ptrdiff_t>(size)},
                     kStreamReadError});
  }
  BytePatchSource too_many = good;
  // The count claims three records where only two are encoded.
  too_many.RecordCount = 3;
  cases.push_back({"more records counted than present", WriteBytePatch(too_many), kStreamReadError});
  cases.push_back({"negative NewLength", WriteBytePatch({.NewLength = -1, .PatchMode = 0}), kInvalidBytePatch});
  BytePatchSource negative_offset = good;
  negative_offset.Records.push_back({.Offset = -1, .Bytes = {1}});
  cases.push_back({"negative Offset after good records", WriteBytePatch(negative_offset), kInvalidBytePatch});
  cases.push_back({"negative DataSize", good_data, kStreamWriteError, -1});

  TempFolder folder;
  std::string target = folder.File("target.bin");
  // The target is written once: every case must leave those 10 bytes untouched, and the loop
  // checks this after each case.
  WriteFileBytes(target, Sequence(10));
  for (const auto& c : cases) {
    TFileItem item = PatchItem(c.data);
    if (c.data_size) item.DataSize = *c.data_size;
    EXPECT_EQ(ApplyError(target, item), c.message) << c.why;
    EXPECT_EQ(ReadFileBytes(target), Sequence(10)) << c.why;
  }
}

TEST(BytePatch, TargetThatCannotBeOpenedGivesItsFullPathAndTheReason) {
  TempFolder folder;
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryA(folder.Path().c_str()));
  // A relative target is shown made absolute.
  std::string missing = ApplyError("missing.bin", PatchItem(WriteBytePatch({.NewLength = 1})));
  // The directory is restored right after the call, because the temporary folder cannot be removed
  // while it is the current directory.
  SetCurrentDirectoryA(previous);
  EXPECT_EQ(missing, "Cannot open file \"" + folder.File("missing.bin") + "\". " + SystemErrorText(ERROR_FILE_NOT_FOUND));
  // A non-empty reason makes sure the message comparison above really includes a reason.
  EXPECT_NE(SystemErrorText(ERROR_FILE_NOT_FOUND), "");
  EXPECT_FALSE(GetFileAttributesA(folder.File("missing.bin").c_str()) != INVALID_FILE_ATTRIBUTES) << "created";

  // Dropping the trailing separator names the folder itself. Only the message's start is compared,
  // because the reason given for opening a folder as a file is not fixed here.
  std::string folder_target = folder.Path().substr(0, folder.Path().size() - 1);
  EXPECT_EQ(ApplyError(folder_target, PatchItem(WriteBytePatch({.NewLength = 1}))).rfind("Cannot open file \"", 0), 0u);
}

TEST(BytePatch, OthersMayReadTheTargetButNotWriteIt) {
  TempFolder folder;
  std::string target = folder.File("target.bin");
  WriteFileBytes(target, Sequence(4));
  const auto patch_data = WriteBytePatch({.NewLength = 4, .PatchMode = 0, .Records = {{.Offset = 0, .Bytes = {9}}}});
  const TFileItem patch = PatchItem(patch_data);
  auto open_by_other = [&](DWORD access, DWORD share) {
    return UniqueHandle(CreateFileA(target.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr));
  };
  const DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE;
  {
    // This reader shares both read and write, so it does not block the applier's own open.
    UniqueHandle reader = open_by_other(GENERIC_READ, share_all);
    ASSERT_TRUE(reader);
    EXPECT_EQ(ApplyError(target, patch), "");
  }
  const std::string sharing_violation =
      "Cannot open file \"" + target + "\". " + SystemErrorText(ERROR_SHARING_VIOLATION);
  struct Lock {
    const char* why;
    DWORD access;
    DWORD share;
  };
  // The writer fails the patch even though it shares everything, because the applier lets others
  // read only; the exclusive reader shares nothing at all.
  for (const Lock& lock : {Lock{"writer", GENERIC_WRITE, share_all}, Lock{"exclusive reader", GENERIC_READ, 0}}) {
    // The successful patch above set byte 0 to 9, so the target is reset for each lock.
    WriteFileBytes(target, Sequence(4));
    UniqueHandle other = open_by_other(lock.access, lock.share);
    ASSERT_TRUE(other) << lock.why;
    EXPECT_EQ(ApplyError(target, patch), sharing_violation) << lock.why;
    // The other handle is closed before reading back, so an exclusive reader cannot block the
    // check.
    other.Reset();
    EXPECT_EQ(ReadFileBytes(target), Sequence(4)) << lock.why;
  }
}

}  // namespace
}  // namespace sfx::test
