/*
 * Tests ParseResourcePatch on bytes made by WriteResourcePatch or written out by hand. It reads
 * numeric and text types and names and stops after the declared count. Any cut, or any count or
 * size that runs past the data, gives kStreamReadError. Entries that name no resource give
 * kInvalidResourcePatch. The hand-written bytes show the layout: a 4-byte count, low byte first,
 * then for each entry a kind byte and a 2-byte length before its text, a 2-byte language, and a
 * 4-byte size before the data.
 */
#include <gtest/gtest.h>

#include "common/failure_message.h"

#include "authoring/codec/patch_writer.h"
#include "base/error.h"
#include "codec/resource_patch_data.h"

namespace sfx {
namespace {

// Returns the thrown error's message, or an empty string when the parse succeeds; the cut test
// relies on that empty string for its final check.
std::string ParseError(std::span<const uint8_t> data) {
  // The entries are thrown away: only whether and how the parse fails matters here.
  return FailureMessage([&] { ParseResourcePatch(data); });
}

TEST(ParseResourcePatch, ReadsAllFourTypeAndNameCombinations) {
  auto data = WriteResourcePatch({
      {.Type = uint16_t{10}, .Name = uint16_t{1}, .LanguageId = 0x0409, .Data = {1, 2}},
      {.Type = uint16_t{10}, .Name = std::string("NAMED"), .LanguageId = 0x0419, .Data = {3}},
      {.Type = std::string("MYTYPE"), .Name = uint16_t{0xFFFF}, .LanguageId = 0},
      {.Type = std::string("MYTYPE"), .Name = std::string("ITEM"), .Data = {4, 5, 6}},
  });
  // The parser reads exactly the declared count of entries, so this extra byte is never reached.
  data.push_back(0xEE);  // bytes after the last entry are ignored
  auto entries = ParseResourcePatch(data);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].Type.Id, 10);
  EXPECT_FALSE(entries[0].Type.IsText());
  EXPECT_EQ(entries[0].Name.Id, 1);
  EXPECT_EQ(entries[0].LanguageId, 0x0409);
  // ResourceData is a range over the input, so it is copied into a vector to compare its contents.
  EXPECT_EQ(std::vector<uint8_t>(entries[0].ResourceData.begin(), entries[0].ResourceData.end()),
            (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(entries[1].Name.Text, "NAMED");
  EXPECT_EQ(entries[1].LanguageId, 0x0419);
  EXPECT_EQ(entries[2].Type.Text, "MYTYPE");
  // 0xFFFF is taken as an ordinary identifier; only 0 is refused (see
  // EntriesThatNameNoResourceAreRefused).
  EXPECT_EQ(entries[2].Name.Id, 0xFFFF);
  EXPECT_TRUE(entries[2].ResourceData.empty());  // a deletion
  EXPECT_EQ(entries[3].Type.Text, "MYTYPE");
  EXPECT_EQ(entries[3].Name.Text, "ITEM");
  EXPECT_EQ(entries[3].ResourceData.size(), 3u);
}

TEST(ParseResourcePatch, AnyNonZeroKindByteMeansATextName) {
  // Kinds 1, 2 and 0xFF all read as text, so the parser tests only whether the kind byte is zero.
  for (uint8_t kind : {1, 2, 0xFF}) {
    const std::vector<uint8_t> data = {1, 0, 0, 0,          // one entry
                                       kind, 1, 0, 'T',     // type: text "T"
                                       kind, 2, 0, 'N', 'M',  // name: text "NM"
                                       0x09, 0x04,          // language
                                       1, 0, 0, 0, 0xAB};   // one byte of data
    auto entries = ParseResourcePatch(data);
    // int{kind} makes the failure message print the kind as a number, not as a character.
    ASSERT_EQ(entries.size(), 1u) << int{kind};
    EXPECT_EQ(entries[0].Type.Text, "T") << int{kind};
    EXPECT_EQ(entries[0].Name.Text, "NM") << int{kind};
    EXPECT_EQ(entries[0].ResourceData.size(), 1u);
  }
}

TEST(ParseResourcePatch, CountsBelowOneGiveNoEntries) {
  for (int32_t count : {0, -1, INT32_MIN}) {
    // The second argument overrides the count written to the header; the entry's bytes still
    // follow but are never read.
    auto data = WriteResourcePatch({{.Type = uint16_t{10}, .Name = uint16_t{1}, .Data = {1}}}, count);
    EXPECT_TRUE(ParseResourcePatch(data).empty()) << count;
  }
}

TEST(ParseResourcePatch, EveryCutBeforeTheEndIsAReadError) {
  auto data = WriteResourcePatch({
      {.Type = uint16_t{10}, .Name = std::string("AB"), .Data = {1, 2}},
      {.Type = std::string("T"), .Name = uint16_t{7}, .Data = {3, 4, 5}},
  });
  // Every prefix, from 0 bytes (not even the count) up to one byte short, must fail the same way,
  // wherever the cut falls.
  for (std::size_t size = 0; size < data.size(); ++size) {
    EXPECT_EQ(ParseError(std::span(data).first(size)), kStreamReadError) << size;
  }
  // The whole buffer parses, so the same helper cannot fail just because of how it is called.
  EXPECT_EQ(ParseError(data), "");
}

TEST(ParseResourcePatch, CountOrSizeBeyondTheDataIsAReadError) {
  auto one = [](std::optional<int32_t> size) {
    // ResourceSize overrides the size field; std::nullopt leaves the real size of Data.
    return ResourceEntrySource{.Type = uint16_t{10}, .Name = uint16_t{1}, .Data = {1}, .ResourceSize = size};
  };
  // A count of 2 with one entry written runs out of bytes at the second entry.
  EXPECT_EQ(ParseError(WriteResourcePatch({one(std::nullopt)}, 2)), kStreamReadError);
  EXPECT_EQ(ParseError(WriteResourcePatch({one(std::nullopt)}, INT32_MAX)), kStreamReadError);
  // A size of 2 with one data byte present reads past the end.
  EXPECT_EQ(ParseError(WriteResourcePatch({one(2)})), kStreamReadError);
  EXPECT_EQ(ParseError(WriteResourcePatch({one(INT32_MAX)})), kStreamReadError);
}

TEST(ParseResourcePatch, EntriesThatNameNoResourceAreRefused) {
  struct Case {
    const char* why;
    ResourceEntrySource entry;
  };
  const Case cases[] = {
      {"type identifier 0", {.Type = uint16_t{0}, .Name = uint16_t{1}, .Data = {1}}},
      {"name identifier 0", {.Type = uint16_t{10}, .Name = uint16_t{0}, .Data = {1}}},
      {"empty type text", {.Type = std::string(), .Name = uint16_t{1}, .Data = {1}}},
      {"empty name text", {.Type = uint16_t{10}, .Name = std::string(), .Data = {1}}},
      {"NUL inside a name", {.Type = uint16_t{10}, .Name = std::string("A\0B", 3), .Data = {1}}},
      {"negative size", {.Type = uint16_t{10}, .Name = uint16_t{1}, .ResourceSize = -1}},
      {"most negative size", {.Type = uint16_t{10}, .Name = uint16_t{1}, .ResourceSize = INT32_MIN}},
  };
  for (const auto& c : cases) {
    // Each bad entry follows a valid one, so the refusal is shown to hold for any entry, not only
    // the first.
    ResourceEntrySource good{.Type = uint16_t{10}, .Name = uint16_t{2}, .Data = {9}};
    // Negative sizes are refused as invalid, not as read errors: the sign is checked before any
    // data is read.
    EXPECT_EQ(ParseError(WriteResourcePatch({good, c.entry})), kInvalidResourcePatch) << c.why;
  }
}

}  // namespace
}  // namespace sfx
