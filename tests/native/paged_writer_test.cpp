/*
 * Checks the paged patch writer against a plain reference that applies each record with one write,
 * in order. `MemoryFile` counts how often each page is read and written, so the tests can show
 * that every touched page is read once and written once. The random patches go through
 * `WriteBytePatch` and then `ParseBytePatch`, so the records checked are the ones the parser gives
 * back. A recording file also checks offsets just below and above 2 GiB.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "authoring/codec/patch_writer.h"
#include "engine/paged_writer.h"

namespace sfx {
namespace {

// A file in memory that counts how often each page is read and written.
class MemoryFile : public RandomAccessFile {
 public:
  // The page size is used only to count accesses. Each access is filed under the page of its first
  // byte, so a read that spans two pages counts only for the first.
  MemoryFile(std::vector<uint8_t> bytes, std::size_t page_size) : bytes_(std::move(bytes)), page_size_(page_size) {}

  uint64_t Length() override { return bytes_.size(); }
  void SetLength(uint64_t length) override { bytes_.resize(length); }
  void ReadAt(uint64_t offset, std::span<uint8_t> buffer) override {
    // A read beyond the current length fails the test.
    EXPECT_LE(offset + buffer.size(), bytes_.size()) << "read past the end";
    ++reads_[offset / page_size_];
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), buffer.size(), buffer.begin());
  }
  void WriteAt(uint64_t offset, std::span<const uint8_t> bytes) override {
    ++writes_[offset / page_size_];
    // A write past the end grows the vector, so any gap is zero-filled, as it would be in a
    // lengthened file.
    if (offset + bytes.size() > bytes_.size()) bytes_.resize(offset + bytes.size());
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
  }

  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  const std::map<uint64_t, int>& Reads() const { return reads_; }
  const std::map<uint64_t, int>& Writes() const { return writes_; }

 private:
  std::vector<uint8_t> bytes_;
  std::size_t page_size_;
  std::map<uint64_t, int> reads_;
  std::map<uint64_t, int> writes_;
};

// One seek and one write per record, in order: the result the pages must give.
std::vector<uint8_t> OneByOne(std::vector<uint8_t> file, std::span<const BytePatchRecord> records) {
  for (const auto& record : records) {
    if (record.Offset + record.Bytes.size() > file.size()) file.resize(record.Offset + record.Bytes.size());
    std::copy(record.Bytes.begin(), record.Bytes.end(), file.begin() + record.Offset);
  }
  return file;
}

// Each record covers the pages from its first byte's page to its last byte's page. For example,
// offset 5 with 6 bytes and a page size of 4 covers bytes 5 to 10, which are pages 1 and 2.
std::set<uint64_t> TouchedPages(std::span<const BytePatchRecord> records, std::size_t page_size) {
  std::set<uint64_t> pages;
  for (const auto& record : records) {
    for (uint64_t p = record.Offset / page_size; p <= (record.Offset + record.Bytes.size() - 1) / page_size; ++p) {
      pages.insert(p);
    }
  }
  return pages;
}

TEST(WriteRecordsPaged, GivesTheResultOfOneWritePerRecordTouchingEachPageOnce) {
  std::mt19937 random(12345);
  for (int round = 0; round < 300; ++round) {
    // The shift is 0 to 6, which gives page sizes from 1 to 64 bytes.
    const std::size_t page_size = std::size_t{1} << (random() % 7);  // 1 to 64 bytes
    // The original file is 0 to 299 bytes long.
    std::vector<uint8_t> original(random() % 300);
    for (auto& b : original) b = static_cast<uint8_t>(random());
    // Records inside, across the end, and far past it (a zero-filled gap), often overlapping,
    // with some empty runs between them; every other round single bytes only.
    const bool single_bytes = round % 2 == 0;
    // Single-byte rounds use `PatchMode` 0 and the other rounds use 1.
    BytePatchSource source{.PatchMode = single_bytes ? 0u : 1u};
    for (std::size_t n = 1 + random() % 40; n > 0; --n) {
      // Offsets go up to 499, past the longest original (299 bytes), so some records leave a gap
      // after the end.
      ByteRecordSource record{.Offset = static_cast<int32_t>(random() % 500)};
      // In multi-byte rounds one record in eight is empty. The rest are 1 to 4 bytes long, or 1 to
      // 150 bytes for a quarter of them.
      record.Bytes.resize(single_bytes ? 1 : random() % 8 == 0 ? 0 : 1 + random() % (random() % 4 == 0 ? 150 : 4));
      for (auto& b : record.Bytes) b = static_cast<uint8_t>(random());
      source.Records.push_back(record);
    }
    // Round-tripping through the writer and the parser makes the reference and the paged writer
    // see the same records.
    const auto data = WriteBytePatch(source);
    const BytePatch patch = ParseBytePatch(data);
    const auto records = patch.Records();
    MemoryFile file(original, page_size);
    WriteRecordsPaged(file, patch, page_size);
    // `ASSERT` ends the test at the first wrong round, because the page counts below mean little
    // once the bytes differ.
    ASSERT_EQ(file.Bytes(), OneByOne(original, records)) << "round " << round << " page " << page_size;
    auto touched = TouchedPages(records, page_size);
    // Each written page must be written exactly once, and only if some record touches it.
    for (const auto& [page, count] : file.Writes()) {
      EXPECT_EQ(count, 1) << "page " << page << " written more than once";
      EXPECT_TRUE(touched.count(page)) << "untouched page " << page << " written";
    }
    // With the loop above, an equal count means every touched page was written.
    EXPECT_EQ(file.Writes().size(), touched.size());
    // The map holds only pages that were read, so this allows no read at all but never a second
    // read.
    for (const auto& [page, count] : file.Reads()) EXPECT_EQ(count, 1) << "page " << page << " read again";
  }
}

TEST(WriteRecordsPaged, ACopyGetsWhatTheFileCutOrLengthenedThenPatchedWouldHold) {
  std::mt19937 random(777);
  for (int round = 0; round < 300; ++round) {
    const std::size_t page_size = std::size_t{1} << (random() % 7);
    std::vector<uint8_t> original(random() % 300);
    for (auto& b : original) b = static_cast<uint8_t>(random());
    // `NewLength` is 0 to 399, so the copy can be shorter or longer than the 0 to 299 byte
    // original.
    BytePatchSource source{.NewLength = static_cast<int32_t>(random() % 400), .PatchMode = round % 2 == 0 ? 0u : 1u};
    for (std::size_t n = random() % 30; n > 0; --n) {
      ByteRecordSource record{.Offset = static_cast<int32_t>(random() % 500)};
      record.Bytes.resize(source.PatchMode == 0 ? 1 : 1 + random() % 40);
      for (auto& b : record.Bytes) b = static_cast<uint8_t>(random());
      source.Records.push_back(record);
    }
    const auto data = WriteBytePatch(source);
    const BytePatch patch = ParseBytePatch(data);
    std::vector<uint8_t> expected = original;
    // The original is cut or zero-extended to `NewLength` first, and the records are applied after
    // that.
    expected.resize(static_cast<std::size_t>(source.NewLength));
    expected = OneByOne(expected, patch.Records());

    MemoryFile from(original, page_size);
    MemoryFile to({}, page_size);
    // The last argument is one to three pages, which varies it against the page size.
    PagedPatch(patch, page_size).WriteCopy(from, static_cast<uint64_t>(source.NewLength), to, page_size * (1 + random() % 3));
    ASSERT_EQ(to.Bytes(), expected) << "round " << round << " page " << page_size;
    // `WriteCopy` must leave the source file as it was.
    EXPECT_EQ(from.Bytes(), original) << "round " << round;
  }
}

TEST(WriteRecordsPaged, PositionsAbove2GiBDoNotWrap) {
  // A file that only records where it is written: the page arithmetic near the top of the
  // 32-bit range is what is checked.
  class Recorder : public RandomAccessFile {
   public:
    uint64_t Length() override { return 0; }
    void SetLength(uint64_t) override {}
    void ReadAt(uint64_t, std::span<uint8_t>) override { ADD_FAILURE() << "nothing to read"; }
    void WriteAt(uint64_t offset, std::span<const uint8_t> bytes) override {
      writes.push_back({offset, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    }
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> writes;
  } far;
  // With 4096-byte pages, 0x7FFFFFFF is the last byte of the page that starts at 0x7FFFF000. The
  // two-byte record therefore spans two pages: a full page ending with 7, then a one-byte write of
  // 8 at 0x80000000.
  const auto data = WriteBytePatch({.PatchMode = 1, .Records = {{.Offset = 0x7FFFFFFF, .Bytes = {7, 8}}}});
  WriteRecordsPaged(far, ParseBytePatch(data), 4096);
  const auto single = WriteBytePatch({.PatchMode = 0, .Records = {{.Offset = 0x7FFFFFFF, .Bytes = {9}}}});
  WriteRecordsPaged(far, ParseBytePatch(single), 4096);
  // The two-byte record makes two writes and the single-byte record makes one.
  ASSERT_EQ(far.writes.size(), 3u);
  // The single-byte record lands on the same page as the 7, so its write starts at 0x7FFFF000 and
  // ends with 9.
  EXPECT_EQ(far.writes[2].first, 0x7FFFF000u);
  EXPECT_EQ(far.writes[2].second.back(), 9);
  EXPECT_EQ(far.writes[0].first, 0x7FFFF000u);
  EXPECT_EQ(far.writes[0].second.size(), 4096u);
  EXPECT_EQ(far.writes[0].second.back(), 7);
  EXPECT_EQ(far.writes[1].first, 0x80000000u);
  EXPECT_EQ(far.writes[1].second, std::vector<uint8_t>{8});
}

}  // namespace
}  // namespace sfx
