// The undo record of a byte patch, over files in memory: what it keeps, that a record cut short
// or damaged is told from a whole one, and the file put back from it after a patch that failed
// at any of its writes.
#include <gtest/gtest.h>

#include <random>

#include "authoring/codec/patch_writer.h"
#include "authoring/package/memory_file.h"
#include "base/error.h"
#include "codec/byte_patch_data.h"
#include "engine/paged_writer.h"
#include "engine/undo_record.h"

namespace sfx {
namespace {

// A file whose changes (a longer length, a write) fail from the Nth on, the failing write having
// written half of its bytes, as a disk that fills does; Heal lets them through again.
class FillingFile : public MemoryFile {
 public:
  FillingFile(std::vector<uint8_t> bytes, int changes_allowed) : MemoryFile(std::move(bytes)), left_(changes_allowed) {}

  void SetLength(uint64_t length) override {
    if (length > Length()) Change();
    MemoryFile::SetLength(length);
  }
  void WriteAt(uint64_t offset, std::span<const uint8_t> bytes) override {
    try {
      Change();
    } catch (const Error&) {
      MemoryFile::WriteAt(offset, bytes.first(bytes.size() / 2));
      throw;
    }
    MemoryFile::WriteAt(offset, bytes);
  }
  void Heal() { left_ = -1; }
  bool Failed() const { return failed_; }

 private:
  void Change() {
    if (left_ == 0) {
      failed_ = true;
      throw Error("There is not enough space on the disk");
    }
    if (left_ > 0) --left_;
  }
  int left_;
  bool failed_ = false;
};

const UndoHeader kHeader{.Index = 0x0102030405060708ull, .Volume = 0x1234ABCD};

std::vector<uint8_t> RecordOf(RandomAccessFile& target, const BytePatch& patch, std::size_t page_size = kPatchPageSize) {
  MemoryFile record({});
  PagedPatch pages(patch, page_size);
  WriteUndoRecord(target, patch, pages, kHeader, record);
  return record.Bytes();
}

void Apply(RandomAccessFile& target, const BytePatch& patch, std::size_t page_size) {
  if (target.Length() != patch.NewLength) target.SetLength(patch.NewLength);
  PagedPatch(patch, page_size).Write(target);
}

std::vector<uint8_t> RandomBytes(std::mt19937& random, std::size_t size) {
  std::vector<uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

TEST(UndoRecord, APatchThatFailsAtAnyChangeIsPutBackByteForByte) {
  std::mt19937 random(2718);
  for (int round = 0; round < 60; ++round) {
    // Small pages, so that a patch makes many writes; lengths that cut, keep and grow the file.
    const std::size_t page_size = std::size_t{16} << (random() % 4);
    const std::vector<uint8_t> original = RandomBytes(random, random() % 700);
    const bool single_bytes = round % 2 == 0;
    BytePatchSource source{.NewLength = static_cast<int32_t>(random() % 900), .PatchMode = single_bytes ? 0u : 1u};
    for (std::size_t n = 1 + random() % 30; n > 0; --n) {
      source.Records.push_back({.Offset = static_cast<int32_t>(random() % 1000),
                                .Bytes = RandomBytes(random, single_bytes ? 1 : 1 + random() % 120)});
    }
    const auto data = WriteBytePatch(source);
    const BytePatch patch = ParseBytePatch(data);
    for (int allowed = 0;; ++allowed) {
      SCOPED_TRACE("round " + std::to_string(round) + ", failing at change " + std::to_string(allowed));
      FillingFile target(original, allowed);
      MemoryFile record(RecordOf(target, patch, page_size));
      EXPECT_EQ(target.Bytes(), original) << "the record changed the file";
      try {
        Apply(target, patch, page_size);
      } catch (const Error&) {
      }
      target.Heal();
      // Also after a patch that went through: a later run that finds the record puts the file
      // back, whatever of the patch it holds.
      ASSERT_TRUE(ReadUndoRecord(record));
      PutBack(record, target);
      ASSERT_EQ(target.Bytes(), original);
      if (!target.Failed()) break;
    }
  }
}

// A put back that fails part of the way leaves the record as it was: a later try finishes it.
TEST(UndoRecord, APutBackThatFailsCanBeTriedAgain) {
  std::mt19937 random(6);
  const std::vector<uint8_t> original = RandomBytes(random, 3 * kPatchPageSize);
  const auto data = WriteBytePatch({.NewLength = 100, .PatchMode = 1,
                                    .Records = {{.Offset = 0, .Bytes = RandomBytes(random, 3 * kPatchPageSize)}}});
  const BytePatch patch = ParseBytePatch(data);
  FillingFile target(original, -1);
  MemoryFile record(RecordOf(target, patch));
  Apply(target, patch, kPatchPageSize);
  FillingFile stuck(target.Bytes(), 2);
  EXPECT_THROW(PutBack(record, stuck), Error);
  stuck.Heal();
  PutBack(record, stuck);
  EXPECT_EQ(stuck.Bytes(), original);
}

TEST(UndoRecord, KeepsTheLengthAndOnlyTheBytesThePatchOverwritesAndPutsThemBack) {
  std::mt19937 random(7);
  const std::vector<uint8_t> megabyte = RandomBytes(random, 1 << 20);
  // The header, the end mark and the checksum; a stretch costs 12 bytes and its own, an entry
  // of single bytes 12 and three a byte.
  const std::size_t fixed = 32 + 12 + 4;
  struct Case {
    const char* why;
    BytePatchSource patch;
    std::size_t kept;  // the record's size less Fixed
  };
  const Case cases[] = {
      {"one byte", {.NewLength = 1 << 20, .PatchMode = 0, .Records = {{.Offset = 1000, .Bytes = {9}}}}, 12 + 3},
      {"scattered bytes: one entry for those within 64 KiB",
       {.NewLength = 1 << 20,
        .PatchMode = 0,
        .Records = {{.Offset = 70000, .Bytes = {1}}, {.Offset = 65536, .Bytes = {2}}, {.Offset = 131071, .Bytes = {3}},
                    {.Offset = 131072, .Bytes = {4}}}},
       (12 + 3 * 3) + (12 + 3)},
      {"runs in two pages: one stretch each part",
       {.NewLength = 1 << 20, .PatchMode = 1, .Records = {{.Offset = 65530, .Bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}}},
       (12 + 6) + (12 + 4)},
      {"only records past the end: nothing of the file is overwritten",
       {.NewLength = (1 << 20) + 100, .PatchMode = 1, .Records = {{.Offset = (1 << 20) + 5, .Bytes = {1, 2, 3}}}}, 0},
      {"a cut keeps what it cuts off, in stretches of 64 KiB, and a record inside it nothing more",
       {.NewLength = (1 << 20) - 70000, .PatchMode = 1, .Records = {{.Offset = (1 << 20) - 100, .Bytes = {1, 2, 3}}}},
       (12 + 65536) + (12 + 70000 - 65536)},
      {"most of the file cut off, after a stretch of odd size: written in several pieces",
       {.NewLength = 1000, .PatchMode = 1, .Records = {{.Offset = 100, .Bytes = {1, 2, 3}}}},
       (12 + 3) + 16 * 12 + (1 << 20) - 1000},
  };
  BytePatchSource crowded{.NewLength = 1 << 20, .PatchMode = 0};
  for (int k = 0; k <= 65536; ++k) crowded.Records.push_back({.Offset = 5 + k % 7, .Bytes = {static_cast<uint8_t>(k)}});
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.push_back({"more single bytes in one place than an entry holds: a second entry", crowded, 2 * 12 + 3 * 65537});
  for (const Case& c : all) {
    SCOPED_TRACE(c.why);
    MemoryFile target(megabyte);
    const auto data = WriteBytePatch(c.patch);
    MemoryFile record(RecordOf(target, ParseBytePatch(data)));
    EXPECT_EQ(record.Bytes().size(), fixed + c.kept);
    const std::optional<UndoHeader> header = ReadUndoRecord(record);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->Length, megabyte.size());
    EXPECT_EQ(header->Volume, kHeader.Volume);
    EXPECT_EQ(header->Index, kHeader.Index);
    Apply(target, ParseBytePatch(data), kPatchPageSize);
    PutBack(record, target);
    EXPECT_TRUE(target.Bytes() == megabyte);
  }
}

// A record that claims a byte past the file's end (one damaged, or not ours) puts nothing there.
TEST(UndoRecord, APutBackRefusesAByteBeyondTheFile) {
  std::vector<uint8_t> bytes(kUndoHeaderSize + 2 * kUndoStretchHeaderSize + 3 + kUndoChecksumSize);
  bytes[8] = 100;                              // the file's length
  bytes[kUndoHeaderSize] = 64;                 // an entry at 64
  bytes[kUndoHeaderSize + 8] = 1;              // of one single byte
  bytes[kUndoHeaderSize + 11] = 0x80;
  bytes[kUndoHeaderSize + kUndoStretchHeaderSize] = 36;  // at 64 + 36: the file's end
  MemoryFile record(bytes);
  MemoryFile target(std::vector<uint8_t>(100, 1));
  EXPECT_THROW(PutBack(record, target), Error);
  EXPECT_EQ(target.Bytes(), std::vector<uint8_t>(100, 1));
  bytes[kUndoHeaderSize + kUndoStretchHeaderSize] = 35;
  MemoryFile fitting(bytes);
  PutBack(fitting, target);
  EXPECT_EQ(target.Bytes()[99], 0);
}

// The record is flushed whole before the first write: one cut short (by a kill or a power cut
// while it was written) or damaged says that the file was never written.
TEST(UndoRecord, ARecordThatIsNotWholeIsToldFromAWholeOne) {
  const std::vector<uint8_t> original(300, 7);
  const auto data = WriteBytePatch({.NewLength = 200, .PatchMode = 1, .Records = {{.Offset = 10, .Bytes = {1, 2, 3}}}});
  MemoryFile source(original);
  const std::vector<uint8_t> whole = RecordOf(source, ParseBytePatch(data));
  std::vector<std::pair<std::string, std::vector<uint8_t>>> broken;
  for (std::size_t size = 0; size < whole.size(); ++size) {
    broken.emplace_back("cut to " + std::to_string(size), std::vector<uint8_t>(whole.begin(), whole.begin() + size));
  }
  for (std::size_t at = 0; at < whole.size(); ++at) {
    broken.emplace_back("byte " + std::to_string(at) + " changed", whole);
    broken.back().second[at] ^= 0x20;
  }
  for (const auto& [why, bytes] : broken) {
    MemoryFile record(bytes);
    EXPECT_FALSE(ReadUndoRecord(record)) << why;
  }
  MemoryFile record(whole);
  EXPECT_TRUE(ReadUndoRecord(record));
}

}  // namespace
}  // namespace sfx
