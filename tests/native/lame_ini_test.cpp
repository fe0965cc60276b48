// The typed configuration container: its file format, name matching and failures.
#include <gtest/gtest.h>

#include "common/failure_message.h"

#include "authoring/package/package_writer.h"
#include "base/byte_writer.h"
#include "base/cp1251.h"
#include "base/error.h"
#include "package/lame_ini.h"

namespace sfx {
namespace {

// Loads the bytes into a fresh container and returns FailureMessage's text for that attempt; a
// load that throws nothing gives "", which the header cases below use to mean success.
std::string LoadError(const std::vector<uint8_t>& bytes) {
  TLameIni ini;
  ByteReader stream(bytes);
  return FailureMessage([&] { ini.LoadFromStream(stream); });
}

// Loads the bytes into a fresh container and returns it; any load error reaches the calling test
// as an exception.
TLameIni Load(const std::vector<uint8_t>& bytes) {
  TLameIni ini;
  ByteReader stream(bytes);
  ini.LoadFromStream(stream);
  return ini;
}

// Builds one "_Initialize_" section with a value made by each writer helper, plus an empty blob,
// and a second section "Other" that reuses the key "Text", so a lookup in the wrong section gives
// a visibly different string.
IniFile SampleFile() {
  IniFile file;
  auto& settings = file.Add("_Initialize_");
  settings.Values = {IntValue("Number", -7),         StrValue("Text", "hello"),
                     BlobValue("Blob", std::vector<uint8_t>{1, 2, 3}),
                     EightValue("A", 3, 0x0102030405060708ull), EightValue("B", 4, 42),
                     BoolValue("Flag", 2),           BlobValue("Empty", {})};
  file.Add("Other").Values = {StrValue("Text", "other")};
  return file;
}

TEST(LameIni, ReadsEveryTypeThroughItsGetter) {
  auto bytes = WriteIni(SampleFile());
  TLameIni ini = Load(bytes);
  // The single-argument getters read from the section named by the Section field, so it must be
  // set before ReadInteger("Number") and the others are called.
  ini.Section = "_Initialize_";
  EXPECT_EQ(ini.ReadInteger("Number"), -7);
  EXPECT_EQ(ini.ReadString("Text"), "hello");
  EXPECT_EQ(ini.ReadBool("Flag"), 2) << "the byte is kept as read";
  EXPECT_EQ(ini.ReadBlobSize("_Initialize_", "Blob", -1), 3);
  auto blob = ini.ReadBlobData("_Initialize_", "Blob", {});
  EXPECT_EQ(std::vector<uint8_t>(blob.begin(), blob.end()), (std::vector<uint8_t>{1, 2, 3}));
  // The eight-byte value 0x0102030405060708 has 0x08 as its first byte, so EightA holds the bytes
  // lowest first; code 3 is read into EightA and code 4 into EightB.
  EXPECT_EQ(ini.FindValue("_Initialize_", "A")->EightA[0], 0x08);
  EXPECT_EQ(ini.FindValue("_Initialize_", "B")->EightB[0], 42);
  EXPECT_EQ(ini.ReadString("Other", "Text", ""), "other");
  // An empty blob has the blob type, size 0 and no data.
  EXPECT_EQ(ini.ReadBlobSize("_Initialize_", "Empty", -1), 0);
  // The non-empty blob is passed as the default, so an empty result shows the found empty blob's
  // own data is returned, not the default.
  EXPECT_TRUE(ini.ReadBlobData("_Initialize_", "Empty", std::span<const uint8_t>(blob)).empty());
}

TEST(LameIni, GettersGiveTheirDefaultForAnotherTypeOrAMissingKey) {
  auto bytes = WriteIni(SampleFile());
  TLameIni ini = Load(bytes);
  // Each getter checks the stored type before it reads: Flag is a bool, so ReadInteger gives 99;
  // Number is an integer, so ReadString gives "dflt".
  EXPECT_EQ(ini.ReadInteger("_Initialize_", "Flag", 99), 99);
  EXPECT_EQ(ini.ReadString("_Initialize_", "Number", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadBool("_Initialize_", "Text", 7), 7);
  EXPECT_EQ(ini.ReadBlobSize("_Initialize_", "Number", -3), -3);
  EXPECT_EQ(ini.ReadInteger("Missing", "Number", 5), 5);
  // Even after ReadInteger asked for "Missing" above, the section is still absent, so reads never
  // add sections.
  EXPECT_EQ(ini.FindSection("Missing"), nullptr) << "a lookup never creates";
  ini.Section = "Other";
  // With Section "Other", a key it lacks gives the implicit defaults 0 and "".
  EXPECT_EQ(ini.ReadInteger("Number"), 0);
  EXPECT_EQ(ini.ReadString("Number"), "");
}

TEST(LameIni, NamesMatchIgnoringOnlyAsciiLetterCase) {
  IniFile file;
  // The second section differs only in ASCII case, so its values merge into the first; "KEY"
  // matches "Key" in the same way.
  file.Add("_Initialize_").Values = {IntValue("Key", 1), StrValue(std::string("Ключ"_cp1251), "cyr")};
  file.Add("_INITIALIZE_").Values = {IntValue("Second", 2), StrValue("KEY", "again")};
  auto bytes = WriteIni(file);
  TLameIni ini = Load(bytes);
  ASSERT_EQ(ini.Sections.size(), 1u) << "one section, named as first met";
  EXPECT_EQ(ini.Sections.front().Name, "_Initialize_");
  EXPECT_EQ(ini.ReadInteger("_initialize_", "second", 0), 2);
  // A key given twice keeps the later type and payload under the name as first met.
  auto* key = ini.FindValue("_Initialize_", "key");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->Name, "Key");
  EXPECT_EQ(key->ValueType, lvString);
  EXPECT_EQ(ini.ReadString("_Initialize_", "Key", ""), "again");
  EXPECT_EQ(ini.Sections.front().Values.size(), 3u);
  // Cyrillic letters are compared exactly.
  EXPECT_TRUE(ini.ValueExists("_Initialize_", "Ключ"_cp1251));
  EXPECT_FALSE(ini.ValueExists("_Initialize_", "КЛЮЧ"_cp1251));
  IniFile sections;
  sections.Add(std::string("Раздел"_cp1251));
  sections.Add(std::string("РАЗДЕЛ"_cp1251));
  EXPECT_EQ(Load(WriteIni(sections)).Sections.size(), 2u) << "section names too";
}

TEST(LameIni, ManySectionsKeepTheirFirstOrderAndMergeDuplicatesMetMuchLater) {
  // Enough names for the lookups to go through a grown index, and duplicates that come back
  // in another letter case long after their first appearance.
  constexpr int kCount = 3000;
  IniFile file;
  for (int i = 0; i < kCount; ++i) {
    file.Add("Item" + std::to_string(i)).Values = {IntValue("Size", i), StrValue("Name", "first")};
  }
  for (int i = kCount - 1; i >= 0; i -= 7) {
    // Type code 9 is unknown, so it carries no payload and leaves the earlier integer Size in
    // place; "Late" is new and is added after the existing keys.
    file.Add("ITEM" + std::to_string(i)).Values = {StrValue("NAME", "again"), IniValue{"size", 9, {}},
                                                   BoolValue("Late", 1)};
  }
  auto bytes = WriteIni(file);
  TLameIni ini = Load(bytes);
  ASSERT_EQ(ini.Sections.size(), static_cast<std::size_t>(kCount));
  int i = 0;
  for (const auto& section : ini.Sections) {
    SCOPED_TRACE(section.Name);
    ASSERT_EQ(section.Name, "Item" + std::to_string(i)) << "order of first appearance, name as first met";
    const bool again = (kCount - 1 - i) % 7 == 0;
    std::vector<std::string> keys;
    for (const auto& value : section.Values) keys.push_back(value.Name);
    const std::vector<std::string> expected_keys = {"Size", "Name", "Late"};
    // A revisited section gains "Late" as a third key; the others keep only the first two.
    EXPECT_EQ(keys, std::vector<std::string>(expected_keys.begin(), expected_keys.begin() + (again ? 3 : 2)));
    const std::string name = "iTeM" + std::to_string(i);
    EXPECT_EQ(ini.ReadInteger(name, "SIZE", -1), i) << "an unknown type code keeps the earlier value";
    EXPECT_EQ(ini.ReadString(name, "name", ""), again ? "again" : "first");
    EXPECT_EQ(ini.ValueExists(name, "late"), again);
    ++i;
  }
  EXPECT_EQ(ini.FindSection("Item" + std::to_string(kCount)), nullptr);
}

TEST(LameIni, UnknownTypeCodeReadsNoPayloadAndKeepsAnEarlierValue) {
  IniFile file;
  // Type codes 9 and -1 read no payload, so "Next" still parses right after them; "Untyped" exists
  // but matches no getter's type, so ReadString gives its default.
  file.Add("S").Values = {IntValue("Known", 5), IniValue{"Known", 9, {}}, IniValue{"Untyped", -1, {}},
                          StrValue("Next", "after")};
  auto bytes = WriteIni(file);
  TLameIni ini = Load(bytes);
  EXPECT_EQ(ini.ReadInteger("S", "Known", 0), 5);
  EXPECT_TRUE(ini.ValueExists("S", "Untyped"));
  EXPECT_EQ(ini.ReadString("S", "Untyped", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("S", "Next", ""), "after");
}

TEST(LameIni, CountsOfZeroOrLessReadNothingAndLaterBytesAreIgnored) {
  // A section count of 0 or -5 reads no sections, and whatever WriteIni puts after the count is
  // not read.
  for (int32_t count : {0, -5}) {
    IniFile file = SampleFile();
    file.SectionCount = count;
    auto bytes = WriteIni(file);
    EXPECT_TRUE(Load(bytes).Sections.empty()) << count;
  }
  IniFile file;
  auto& empty = file.Add("Empty");
  // A value count of -1 reads no values, so the section "Next" is read straight after the section
  // header; the two trailing bytes after it cause no error.
  empty.ValueCount = -1;
  file.Add("Next").Values = {IntValue("V", 3)};
  auto bytes = WriteIni(file);
  bytes.insert(bytes.end(), {0xDE, 0xAD});  // trailing bytes
  TLameIni ini = Load(bytes);
  EXPECT_TRUE(ini.FindSection("Empty")->Values.empty());
  EXPECT_EQ(ini.ReadInteger("Next", "V", 0), 3);
}

TEST(LameIni, HeaderFailuresCarryTheirMessages) {
  struct Case {
    const char* magic;
    int32_t version;
    const char* message;
  };
  // The magic is compared with "cFg" ignoring ASCII case, then the version must be 1; a failure
  // reads as the expected text, "!>", and what was found.
  const Case cases[] = {
      {"CFG", 1, ""},  // letter case of the magic is ignored
      {"cFx", 1, "cFg!>cFx"},
      {"", 1, "cFg!>"},
      {"cFgX", 1, "cFg!>cFgX"},
      {"cFg", 2, "cFg (1)!>2"},
      {"cFg", -3, "cFg (1)!>-3"},
  };
  for (const auto& c : cases) {
    IniFile file;
    file.Magic = c.magic;
    file.Version = c.version;
    EXPECT_EQ(LoadError(WriteIni(file)), c.message) << c.magic << " " << c.version;
  }
}

TEST(LameIni, NegativeLengthsAreReadErrors) {
  ByteWriter string_length;
  string_length.WriteCountedString("cFg");
  string_length.WriteI32(1);
  string_length.WriteI32(1);
  // A negative length fails as a read error instead of giving an empty name.
  string_length.WriteI32(-1);  // section name length
  EXPECT_EQ(LoadError(string_length.Bytes()), "Stream read error");

  IniFile file;
  ByteWriter negative_blob;
  // Type 2 is the blob, whose payload starts with its 32-bit length; -2 there fails the same way.
  negative_blob.WriteI32(-2);
  file.Add("S").Values = {IniValue{"Blob", 2, negative_blob.TakeBytes()}};
  EXPECT_EQ(LoadError(WriteIni(file)), "Stream read error");
}

TEST(LameIni, HugeLengthsFailWithoutAllocating) {
  // The lengths claim nearly 2 GB; only a few bytes follow. The reader checks what is left
  // before it allocates, so this fails at once (and the sanitizers see no huge allocation).
  ByteWriter name;
  name.WriteCountedString("cFg");
  name.WriteI32(1);
  name.WriteI32(1);
  // INT32_MAX is claimed, but only three bytes follow.
  name.WriteI32(INT32_MAX);
  name.WriteText("abc");
  EXPECT_EQ(LoadError(name.Bytes()), "Stream read error");

  IniFile file;
  ByteWriter blob;
  blob.WriteI32(INT32_MAX - 1);
  blob.WriteText("xyz");
  file.Add("S").Values = {IniValue{"Blob", 2, blob.TakeBytes()}};
  EXPECT_EQ(LoadError(WriteIni(file)), "Stream read error");
}

TEST(LameIni, EveryTruncationIsAReadErrorAndKeepsWhatWasRead) {
  auto bytes = WriteIni(SampleFile());
  // Every strict prefix, the empty one included, fails, so the sample has no valid end before its
  // last byte.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_EQ(LoadError(prefix), "Stream read error") << "cut at " << cut;
  }
  // A cut inside the second section: the first section stays in the container.
  TLameIni ini;
  // Dropping the last three bytes cuts into the "Other" section; the exception leaves the sections
  // already read in the container.
  std::vector<uint8_t> prefix(bytes.begin(), bytes.end() - 3);
  ByteReader stream(prefix);
  EXPECT_THROW(ini.LoadFromStream(stream), Error);
  EXPECT_EQ(ini.ReadString("_Initialize_", "Text", ""), "hello");
}

TEST(LameIni, LoadingAgainClearsButKeepsTheCurrentSection) {
  auto bytes = WriteIni(SampleFile());
  TLameIni ini;
  // Section is set before both loads; the second load replaces every section, yet Section keeps
  // "Other", which now names no section.
  ini.Section = "Other";
  ByteReader first(bytes);
  ini.LoadFromStream(first);
  IniFile other;
  other.Add("Only");
  auto other_bytes = WriteIni(other);
  ByteReader second(other_bytes);
  ini.LoadFromStream(second);
  EXPECT_EQ(ini.Sections.size(), 1u);
  EXPECT_EQ(ini.FindSection("_Initialize_"), nullptr) << "nothing of the first load is found";
  EXPECT_NE(ini.FindSection("only"), nullptr);
  EXPECT_EQ(ini.Section, "Other");
}

}  // namespace
}  // namespace sfx
