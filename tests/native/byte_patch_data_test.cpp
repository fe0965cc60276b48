/*
 * Tests ParseBytePatch on data that WriteBytePatch builds from a BytePatchSource. Mode 0 reads
 * records of one byte and mode 1 reads runs with a length. Other modes, and counts below one, give
 * no records. A cut, a count past the records or a run past the data raises kStreamReadError, and
 * any negative position raises kInvalidBytePatch. PatchDataOf is checked as the slice of an item's
 * data that its DataSize allows.
 */
#include <gtest/gtest.h>

#include "common/failure_message.h"

#include "authoring/codec/patch_writer.h"
#include "base/error.h"
#include "codec/byte_patch_data.h"
#include "package/patch_data.h"

namespace sfx {
namespace {

// Gives the message that parsing raises, or an empty string when the data parses; the parsed patch
// itself is dropped.
std::string ParseError(std::span<const uint8_t> data) {
  return FailureMessage([&] { ParseBytePatch(data); });
}

// Copies one record's bytes into a vector so gtest can compare and print them.
std::vector<uint8_t> Bytes(const BytePatch& patch, std::size_t index) {
  auto bytes = patch.Records().at(index).Bytes;
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TEST(ParseBytePatch, ReadsSingleByteRecords) {
  // Reserved takes any value, and an offset of 0x7FFFFFFF, the largest non-negative 32-bit value,
  // is accepted even though it lies past NewLength.
  auto data = WriteBytePatch({.Reserved = 0xDEADBEEF, .NewLength = 10, .PatchMode = 0,
                              .Records = {{.Offset = 6, .Bytes = {0xAB}}, {.Offset = 0x7FFFFFFF, .Bytes = {1}}}});
  data.push_back(0x55);  // bytes after the last record are ignored
  BytePatch patch = ParseBytePatch(data);
  EXPECT_EQ(patch.NewLength, 10u);
  ASSERT_EQ(patch.Records().size(), 2u);
  EXPECT_EQ(patch.Records()[0].Offset, 6u);
  EXPECT_EQ(Bytes(patch, 0), std::vector<uint8_t>{0xAB});
  EXPECT_EQ(patch.Records()[1].Offset, 0x7FFFFFFFu);
}

TEST(ParseBytePatch, ReadsRunsAndSkipsEmptyOnes) {
  // Two of the four runs have a length of 0 or below, so they carry no bytes and are dropped; the
  // record after them is still read in its place.
  auto data = WriteBytePatch({.NewLength = 0x7FFFFFFF, .PatchMode = 1,
                              .Records = {{.Offset = 1, .Bytes = {1, 2, 3}},
                                          {.Offset = 2, .Length = 0},
                                          {.Offset = 3, .Length = -5},  // takes no bytes either
                                          {.Offset = 4, .Bytes = {9}}}});
  BytePatch patch = ParseBytePatch(data);
  EXPECT_EQ(patch.NewLength, 0x7FFFFFFFu);
  ASSERT_EQ(patch.Records().size(), 2u);
  EXPECT_EQ(patch.Records()[0].Offset, 1u);
  EXPECT_EQ(Bytes(patch, 0), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(patch.Records()[1].Offset, 4u);
  EXPECT_EQ(Bytes(patch, 1), std::vector<uint8_t>{9});
}

TEST(ParseBytePatch, NoRecordsForOtherModesOrCountsBelowOne) {
  // Modes 2 and 0xFFFFFFFF read no records, so even a count of a million with nothing after it
  // parses. In modes 0 and 1, a count of 0 or -1 reads none, and the records written after it are
  // not read.
  const BytePatchSource cases[] = {
      {.NewLength = 4, .PatchMode = 2, .Records = {{.Offset = 1, .Bytes = {1}}}},
      {.NewLength = 4, .PatchMode = 0xFFFFFFFF, .RecordCount = 1000000},  // nothing is read
      {.NewLength = 4, .PatchMode = 0, .Records = {{.Offset = 1, .Bytes = {1}}}, .RecordCount = 0},
      {.NewLength = 4, .PatchMode = 1, .Records = {{.Offset = 1, .Bytes = {1}}}, .RecordCount = -1},
  };
  for (const auto& source : cases) {
    BytePatch patch = ParseBytePatch(WriteBytePatch(source));
    EXPECT_EQ(patch.NewLength, 4u);
    EXPECT_TRUE(patch.Records().empty()) << source.PatchMode;
  }
}

TEST(ParseBytePatch, EveryCutBeforeTheEndIsAReadError) {
  for (uint32_t mode : {0u, 1u}) {
    auto data = WriteBytePatch({.NewLength = 8, .PatchMode = mode,
                                .Records = {{.Offset = 1, .Bytes = {1, 2}}, {.Offset = 5, .Bytes = {3, 4, 5}}}});
    // Every prefix, from empty up to one byte short of the whole, must fail the same way wherever
    // the cut falls; only the full data parses.
    for (std::size_t size = 0; size < data.size(); ++size) {
      EXPECT_EQ(ParseError(std::span(data).first(size)), kStreamReadError) << "mode " << mode << " size " << size;
    }
    EXPECT_EQ(ParseError(data), "");
  }
}

TEST(ParseBytePatch, CountBeyondTheRecordsPresentIsAReadError) {
  // A count of 3 against two records and a count of INT32_MAX both run out of data before they are
  // met.
  for (int32_t count : {3, 0x7FFFFFFF}) {
    auto data = WriteBytePatch({.PatchMode = 0, .Records = {{.Offset = 1, .Bytes = {1}}, {.Offset = 2, .Bytes = {2}}},
                                .RecordCount = count});
    EXPECT_EQ(ParseError(data), kStreamReadError) << count;
  }
  // A run whose length reaches past the data, near the 32-bit limit.
  auto data = WriteBytePatch({.PatchMode = 1, .Records = {{.Offset = 0, .Bytes = {1}, .Length = 0x7FFFFFFF}}});
  // A run that claims 0x7FFFFFFF bytes but has one present must fail as a short read.
  EXPECT_EQ(ParseError(data), kStreamReadError);
}

TEST(ParseBytePatch, NegativePositionsAreRefused) {
  // Each case has exactly one negative value: the new length, a later record's offset, or a run's
  // offset. An empty run is refused too, although a non-negative empty run would just be skipped.
  const BytePatchSource cases[] = {
      {.NewLength = -1, .PatchMode = 2},
      {.NewLength = INT32_MIN, .PatchMode = 0, .Records = {{.Offset = 1, .Bytes = {1}}}},
      {.NewLength = 4, .PatchMode = 0, .Records = {{.Offset = 1, .Bytes = {1}}, {.Offset = -1, .Bytes = {2}}}},
      {.NewLength = 4, .PatchMode = 1, .Records = {{.Offset = INT32_MIN, .Bytes = {1, 2}}}},
      {.NewLength = 4, .PatchMode = 1, .Records = {{.Offset = -3, .Length = 0}}},  // even an empty run
  };
  for (const auto& source : cases) EXPECT_EQ(ParseError(WriteBytePatch(source)), kInvalidBytePatch);
}

TEST(PatchDataOf, TakesDataSizeBytesAndRefusesANegativeSize) {
  const uint8_t data[] = {1, 2, 3, 4};
  // DataSize is held to the four bytes the item points at, and zero gives an empty span. A
  // negative size raises kStreamWriteError rather than a read error.
  TFileItem item{.Data = data, .DataSize = 3};
  EXPECT_EQ(PatchDataOf(item).size(), 3u);
  item.DataSize = 9;
  EXPECT_EQ(PatchDataOf(item).size(), 4u);
  item.DataSize = 0;
  EXPECT_TRUE(PatchDataOf(item).empty());
  item.DataSize = -1;
  try {
    PatchDataOf(item);
    ADD_FAILURE() << "negative DataSize accepted";
  } catch (const Error& error) {
    EXPECT_EQ(error.Message(), kStreamWriteError);
  }
}

}  // namespace
}  // namespace sfx
