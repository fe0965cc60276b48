// The update description read from a package.
#include <gtest/gtest.h>

#include <tuple>

#include "common/failure_message.h"

#include "authoring/codec/lzma_encode.h"
#include "authoring/package/bmp_writer.h"
#include "authoring/package/package_writer.h"
#include "base/error.h"
#include "package/update_file.h"

namespace sfx {
namespace {

// The description views its items' data in the loaded bytes, so the two are kept together
// (a move keeps the bytes where they are).
struct Loaded {
  // The package bytes; the spans in Update point into this vector's buffer.
  std::vector<uint8_t> Package;
  TUpdateFile Update;
};

// The bytes are moved in first and the reader is built over loaded.Package, not over the
// parameter, which is left moved-from. The item spans therefore point into the vector that is
// returned.
Loaded Load(std::vector<uint8_t> bytes) {
  Loaded loaded{std::move(bytes), {}};
  ByteReader stream(loaded.Package);
  loaded.Update.LoadFromStream(stream);
  return loaded;
}

// Copies a span into a vector so that EXPECT_EQ can compare it and print it.
std::vector<uint8_t> Bytes(std::span<const uint8_t> data) { return {data.begin(), data.end()}; }

// Loads into a throwaway description; callers compare what FailureMessage returns with the error
// text expected.
std::string LoadError(const std::vector<uint8_t>& bytes) {
  TUpdateFile update;
  ByteReader stream(bytes);
  return FailureMessage([&] { update.LoadFromStream(stream); });
}

// A 2x2, 24-bit picture; later tests check that its width reads back as 2.
std::vector<uint8_t> SmallPicture() {
  return WriteBmp({.Width = 2, .Height = 2, .Bits = 24, .Pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}});
}

// Compress set here is read back as Backup. The first item's Size of -5 and CheckSize of 2 are
// kept as read, and the second item carries no data.
UpdateSource SampleUpdate() {
  UpdateSource update;
  update.ProjectName = "Product 2";
  update.DefaultDir = "$SETDIR$\\Product";
  update.Compress = 1;
  update.FormCaption = "Product update";
  update.Language = 1;
  update.ButtonCaption = "Start";
  update.DocumentType = 1;
  update.DocumentText = "  Read me\r\n";
  update.AutorName = "Author";
  update.AutorMail = "mail@example.com";
  update.AutorWWW = "www.example.com";
  update.Items.push_back({.OriginName = " app.exe ", .UpdateName = "new.exe", .Path = "bin", .Action = 1,
                          .Data = {9, 8, 7}, .CheckSize = 2, .CheckCRC = 1, .Size = -5, .CRC = 77});
  update.Items.push_back({.OriginName = "data.bin", .Action = 4});
  return update;
}

// Find's result is used unchecked, so the section must exist. Callers dereference the returned
// pointer, so the key must exist too.
IniValue* FindValue(IniFile& file, std::string_view section, std::string_view key) {
  for (auto& value : file.Find(section)->Values) {
    if (value.Key == key) return &value;
  }
  return nullptr;
}

TEST(UpdateFile, ReadsEverySettingAndItem) {
  // The structured binding keeps package alive for as long as update's spans are used.
  const auto [package, update] = Load(WriteIni(PackageIni(SampleUpdate(), SmallPicture())));
  EXPECT_EQ(update.ProjectName, "Product 2");
  EXPECT_EQ(update.DefaultDir, "$SETDIR$\\Product");
  EXPECT_EQ(update.Backup, 1);
  EXPECT_EQ(update.FormCaption, "Product update");
  EXPECT_EQ(update.Language, 1);
  EXPECT_EQ(update.ButtonCaption, "Start");
  EXPECT_EQ(update.DocumentType, 1);
  EXPECT_EQ(update.DocumentText, "  Read me\r\n");
  EXPECT_EQ(update.AutorName, "Author");
  EXPECT_EQ(update.AutorMail, "mail@example.com");
  EXPECT_EQ(update.AutorWWW, "www.example.com");
  EXPECT_EQ(update.Picture.Width(), 2);
  ASSERT_EQ(update.Items.size(), 2u);
  const TFileItem& item = update.Items[0];
  EXPECT_EQ(item.OriginName, " app.exe ");
  EXPECT_EQ(item.UpdateName, "new.exe");
  EXPECT_EQ(item.Path, "bin");
  EXPECT_EQ(item.Action, 1);
  EXPECT_EQ(item.DataSize, 3);
  EXPECT_EQ(Bytes(item.Data), (std::vector<uint8_t>{9, 8, 7}));
  // No copy: the data is read where it lies in the package.
  EXPECT_GE(item.Data.data(), package.data());
  EXPECT_LE(item.Data.data() + item.Data.size(), package.data() + package.size());
  EXPECT_EQ(item.CheckSize, 2) << "kept as read";
  EXPECT_EQ(item.CheckCRC, 1);
  EXPECT_EQ(item.Size, -5);
  EXPECT_EQ(item.CRC, 77);
  EXPECT_EQ(update.Items[1].Action, 4);
  EXPECT_TRUE(update.Items[1].Data.empty());
}

TEST(UpdateFile, PackageWithoutSettingsLoadsWithDefaults) {
  IniFile file;
  // Only an unrelated section: no _Initialize_ settings and no item sections.
  file.Add("Unrelated").Values = {IntValue("X", 1)};
  const auto [package, update] = Load(WriteIni(file));
  EXPECT_EQ(update.Language, 0);
  EXPECT_EQ(update.DocumentType, 0);
  EXPECT_TRUE(update.ProjectName.empty());
  EXPECT_TRUE(update.DocumentText.empty());
  EXPECT_TRUE(update.Items.empty());
  EXPECT_TRUE(update.Picture.Empty());
}

TEST(UpdateFile, SettingsOfAnotherTypeGiveTheirDefaults) {
  IniFile file = PackageIni(SampleUpdate());
  *FindValue(file, "_Initialize_", "Language") = StrValue("Language", "1");
  *FindValue(file, "_Initialize_", "ProjectName") = IntValue("ProjectName", 5);
  *FindValue(file, "_Initialize_", "Compress") = IntValue("Compress", 1);
  const auto [package, update] = Load(WriteIni(file));
  // Each setting that has the wrong type reads as its default: Language 0, an empty ProjectName
  // and Backup 0.
  EXPECT_EQ(update.Language, 0);
  EXPECT_EQ(update.ProjectName, "");
  EXPECT_EQ(update.Backup, 0);
}

// Names are read in the package's own code page: UTF-8 when the package says so, else by its
// language, as the installer's interface reads it (a value it does not know is English).
TEST(UpdateFile, NamesCodePageFollowsTheLanguageUnlessNamesAreUtf8) {
  struct Case {
    int32_t language;
    bool utf8;
    uint32_t code_page;
  };
  // Language 0 gives 1251 and 1 gives 1252. The unknown 7 falls back to 1252, as English does.
  // NamesUtf8 gives 65001 whatever the language.
  for (const auto& [language, utf8, code_page] :
       {Case{0, false, 1251}, Case{1, false, 1252}, Case{7, false, 1252}, Case{1, true, 65001}, Case{0, true, 65001}}) {
    IniFile file = PackageIni(SampleUpdate());
    *FindValue(file, "_Initialize_", "Language") = IntValue("Language", language);
    // The NamesUtf8 key is appended only for the UTF-8 rows; otherwise the package has no such
    // key.
    if (utf8) file.Find("_Initialize_")->Values.push_back(BoolValue("NamesUtf8", 1));
    const auto [package, update] = Load(WriteIni(file));
    EXPECT_EQ(update.NamesUtf8, utf8 ? 1 : 0);
    EXPECT_EQ(update.NamesCodePage(), code_page) << language << " " << utf8;
  }
}

// "f" followed by the index in decimal, e.g. 2 gives "f2".
std::string FileName(int index) { return std::string("f").append(std::to_string(index)); }

TEST(UpdateFile, FileCountDecidesHowManyItemsThereAre) {
  struct Case {
    const char* name;
    int32_t file_count;
    std::vector<int> sections;  // indices of the item sections present
    std::size_t items;
  };
  // FileCount alone sets the item count. With FileCount 3 and sections 0 and 2, item 1 is a
  // default item with an empty name and Action 0.
  const Case cases[] = {
      {"a missing section gives a default item", 3, {0, 2}, 3},
      {"zero ignores present sections", 0, {0, 1}, 0},
      {"negative ignores present sections", -4, {0}, 0},
      {"fewer than present", 1, {0, 1, 2}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IniFile file;
    file.Add("_Initialize_").Values = {IntValue("FileCount", c.file_count)};
    for (int index : c.sections) {
      file.Add("UpdateItem" + std::to_string(index)).Values = {StrValue("OriginName", FileName(index)),
                                                                IntValue("Action", 3)};
    }
    const auto [package, update] = Load(WriteIni(file));
    ASSERT_EQ(update.Items.size(), c.items);
    for (std::size_t i = 0; i < c.items; ++i) {
      // Decides whether index i had a section; an absent one must read as the default item.
      bool present = std::find(c.sections.begin(), c.sections.end(), static_cast<int>(i)) != c.sections.end();
      EXPECT_EQ(update.Items[i].OriginName, present ? FileName(static_cast<int>(i)) : "");
      EXPECT_EQ(update.Items[i].Action, present ? 3 : 0);
    }
  }
}

// Item i comes from section "UpdateItem" followed by i in decimal, so index 10 must read the name
// written as "file10".
TEST(UpdateFile, TheEleventhItemComesFromUpdateItem10) {
  UpdateSource source;
  for (int i = 0; i < 11; ++i) source.Items.push_back({.OriginName = "file" + std::to_string(i)});
  const auto [package, update] = Load(WriteIni(PackageIni(source)));
  ASSERT_EQ(update.Items.size(), 11u);
  EXPECT_EQ(update.Items[10].OriginName, "file10");
}

TEST(UpdateFile, DataSizeMeasuresTheItemsData) {
  struct Case {
    const char* name;
    // nullopt leaves the written DataSize in place.
    std::optional<int32_t> data_size;  // replaces the written DataSize
    bool drop_blob;
    std::vector<uint8_t> data;  // expected
    int32_t expected_size;
    std::string error;
  };
  const std::vector<uint8_t> blob(20, 0xAB);
  // The blob holds 20 bytes. A DataSize from 1 to 20 takes that many bytes from its start, and 21
  // is refused. Zero or a negative value gives no data and is kept as it was read (-3 stays -3).
  const Case cases[] = {
      {"the blob's length", std::nullopt, false, blob, 20, ""},
      {"zero gives no data", 0, false, {}, 0, ""},
      {"smaller takes the blob's first bytes", 10, false, std::vector<uint8_t>(10, 0xAB), 10, ""},
      {"negative gives no data", -3, false, {}, -3, ""},
      {"larger than the blob is refused", 21, false, {}, 0,
       "Invalid package: DataSize of UpdateItem0 exceeds its Data"},
      {"positive with no blob is refused", 4, true, {}, 0,
       "Invalid package: DataSize of UpdateItem0 exceeds its Data"},
      {"zero with no blob", 0, true, {}, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateSource source;
    source.Items.push_back({.OriginName = "a", .Action = 2, .Data = blob});
    IniFile file = PackageIni(source);
    if (c.data_size) *FindValue(file, "UpdateItem0", "DataSize") = IntValue("DataSize", *c.data_size);
    // Replaces the Data blob with an integer, so the item has no blob at all.
    if (c.drop_blob) *FindValue(file, "UpdateItem0", "Data") = IntValue("Data", 1);
    auto bytes = WriteIni(file);
    if (!c.error.empty()) {
      EXPECT_EQ(LoadError(bytes), c.error);
      continue;
    }
    const auto [package, update] = Load(bytes);
    EXPECT_EQ(Bytes(update.Items[0].Data), c.data);
    EXPECT_EQ(update.Items[0].DataSize, c.expected_size);
  }
}

TEST(UpdateFile, UnreadablePictureLeavesItEmptyAndTheLoadGoesOn) {
  // Starts with "BM" but holds only three bytes after it; cut_bmp below lacks its last byte.
  const std::vector<uint8_t> not_bmp = {'B', 'M', 1, 2, 3};
  auto cut_bmp = SmallPicture();
  cut_bmp.resize(cut_bmp.size() - 1);
  for (const auto& picture : {not_bmp, cut_bmp}) {
    const auto [package, update] = Load(WriteIni(PackageIni(SampleUpdate(), picture)));
    EXPECT_TRUE(update.Picture.Empty());
    EXPECT_EQ(update.ProjectName, "Product 2");
    EXPECT_EQ(update.Items.size(), 2u);
  }
}

TEST(UpdateFile, FailuresOfTheContainerReachTheCaller) {
  auto bytes = WriteIni(PackageIni(SampleUpdate(), SmallPicture()));
  // Every prefix, including the empty one, fails with the same stream error.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    ASSERT_EQ(LoadError(prefix), "Stream read error") << "cut at " << cut;
  }
  IniFile bad = PackageIni(SampleUpdate());
  // A container version of 0 is refused with the message the load gives for it.
  bad.Version = 0;
  EXPECT_EQ(LoadError(WriteIni(bad)), "cFg (1)!>0");
}

// The keys of compressed data and content hashes; a package without them reads as before.
TEST(UpdateFile, ReadsCodecsAndContentHashes) {
  UpdateSource source = SampleUpdate();
  source.Items[0].Codec = 1;
  source.Items[0].DecodedSize = 1234;
  source.Items[0].SourceHash.assign(32, 0xAB);
  source.Items[0].ResultHash.assign(32, 0xCD);
  const Loaded loaded = Load(WriteIni(PackageIni(source)));
  const TFileItem& item = loaded.Update.Items[0];
  EXPECT_EQ(item.Codec, 1);
  EXPECT_EQ(item.DecodedSize, 1234);
  EXPECT_EQ(Bytes(item.SourceHash), std::vector<uint8_t>(32, 0xAB));
  EXPECT_EQ(Bytes(item.ResultHash), std::vector<uint8_t>(32, 0xCD));
  const TFileItem& plain = loaded.Update.Items[1];
  EXPECT_EQ(plain.Codec, 0);
  EXPECT_TRUE(plain.SourceHash.empty());
  EXPECT_TRUE(plain.ResultHash.empty());

  // A hash of another length, or of another type, would silently turn the check off.
  for (std::size_t size : {0u, 31u, 33u}) {
    IniFile bad = PackageIni(source);
    *FindValue(bad, "UpdateItem0", "ResultHash") = BlobValue("ResultHash", std::vector<uint8_t>(size, 1));
    EXPECT_EQ(LoadError(WriteIni(bad)), "Invalid package: ResultHash of UpdateItem0 is not a SHA-256 hash") << size;
  }
  IniFile bad = PackageIni(source);
  *FindValue(bad, "UpdateItem0", "SourceHash") = StrValue("SourceHash", "abc");
  EXPECT_EQ(LoadError(WriteIni(bad)), "Invalid package: SourceHash of UpdateItem0 is not a SHA-256 hash");
}

// The same update read from an item table and from sections: every key alike, and items with
// the same data share one copy of it.
TEST(UpdateFile, AnItemTableReadsAsSectionsDo) {
  UpdateSource source = SampleUpdate();
  source.Items[0].SourceHash.assign(32, 0xAB);
  source.Items[0].ResultHash.assign(32, 0xCD);
  // Same data as item 0 ({9, 8, 7}) with a different path and action; item 3's data differs.
  source.Items.push_back({.OriginName = "copy\\app.exe", .Path = "other", .Action = 6, .Data = {9, 8, 7},
                          .DecodedSize = 40, .SourceHash = std::vector<uint8_t>(32, 1)});
  source.Items.push_back({.OriginName = "lib.dll", .Action = 3, .Data = {1, 2, 3, 4}, .Codec = 1, .DecodedSize = 9});
  const Loaded sections = Load(WriteIni(PackageIni(source, SmallPicture())));
  const Loaded table = Load(WriteIni(PackageIni(source, SmallPicture(), ItemLayout::Table)));
  EXPECT_FALSE(sections.Update.ItemsInTable());
  EXPECT_TRUE(table.Update.ItemsInTable());
  EXPECT_EQ(table.Update.ProjectName, "Product 2");
  EXPECT_EQ(table.Update.Picture.Width(), 2);
  ASSERT_EQ(table.Update.Items.size(), sections.Update.Items.size());
  for (std::size_t i = 0; i < table.Update.Items.size(); ++i) {
    const TFileItem& a = table.Update.Items[i];
    const TFileItem& b = sections.Update.Items[i];
    EXPECT_EQ(std::tie(a.OriginName, a.UpdateName, a.Path, a.Action, a.DataSize, a.CheckSize, a.CheckCRC, a.Size,
                       a.CRC, a.Codec, a.DecodedSize),
              std::tie(b.OriginName, b.UpdateName, b.Path, b.Action, b.DataSize, b.CheckSize, b.CheckCRC, b.Size,
                       b.CRC, b.Codec, b.DecodedSize))
        << i;
    EXPECT_EQ(Bytes(a.Data), Bytes(b.Data)) << i;
    EXPECT_EQ(Bytes(a.SourceHash), Bytes(b.SourceHash)) << i;
    EXPECT_EQ(Bytes(a.ResultHash), Bytes(b.ResultHash)) << i;
  }
  // In the table layout, items 0 and 2 with equal data share one span, while item 3 has its own.
  EXPECT_EQ(table.Update.Items[2].Data.data(), table.Update.Items[0].Data.data());
  EXPECT_NE(table.Update.Items[3].Data.data(), table.Update.Items[0].Data.data());

  // An update of many small changes is mostly its items' keys and names, which the table
  // compresses.
  UpdateSource many = SampleUpdate();
  for (int i = 0; i < 200; ++i) {
    many.Items.push_back({.OriginName = "module" + std::to_string(i) + ".dll", .Path = "bin\\plugins", .Action = 2,
                          .Data = {static_cast<uint8_t>(i), 1, 2}, .ResultHash = std::vector<uint8_t>(32, 7)});
  }
  // With 200 similar items, the table form must be less than a third the size of the sections
  // form.
  EXPECT_LT(WriteIni(PackageIni(many, {}, ItemLayout::Table)).size() * 3, WriteIni(PackageIni(many)).size());
}

TEST(UpdateFile, RefusesAnItemTableThatDoesNotHoldTogether) {
  const UpdateSource source = SampleUpdate();
  const auto with = [&](std::string_view key, IniValue value) {
    IniFile file = PackageIni(source, {}, ItemLayout::Table);
    *FindValue(file, "_Initialize_", key) = std::move(value);
    return WriteIni(file);
  };
  IniFile good = PackageIni(source, {}, ItemLayout::Table);
  // Copies the valid table payload and drops its last three bytes; the subspan below also drops
  // its first four.
  std::vector<uint8_t> cut = FindValue(good, "_Initialize_", "ItemTable")->Payload;
  cut.resize(cut.size() - 3);
  EXPECT_EQ(LoadError(with("ItemTable", BlobValue("ItemTable", std::span(cut).subspan(4)))),
            "The update data is damaged");
  // Both -1 and the largest int32 value are refused as the table's size.
  EXPECT_EQ(LoadError(with("ItemTableSize", IntValue("ItemTableSize", -1))),
            "Invalid package: ItemTableSize is not the size of an item table");
  EXPECT_EQ(LoadError(with("ItemTableSize", IntValue("ItemTableSize", 0x7FFFFFFF))),
            "Invalid package: ItemTableSize is not the size of an item table");
  // The first item's three bytes of data, and ItemData cut to two.
  EXPECT_EQ(LoadError(with("ItemData", BlobValue("ItemData", std::vector<uint8_t>{9, 8}))),
            "Invalid package: the data of UpdateItem0 lies outside ItemData");

  // A table whose first item has Size bytes at Offset in an ItemData of four.
  const auto placed = [&](int32_t offset, int32_t size) {
    // A one-item table, LZMA-encoded, with ItemTableSize set to its uncompressed size and an
    // ItemData of {1, 2, 3, 4}.
    IniFile table;
    table.Add("UpdateItem0").Values = {StrValue("OriginName", "a"), IntValue("Action", 2), IntValue("DataSize", size),
                                       IntValue("DataOffset", offset)};
    const std::vector<uint8_t> table_bytes = WriteIni(table);
    IniFile file = PackageIni(source, {}, ItemLayout::Table);
    *FindValue(file, "_Initialize_", "ItemTableSize") = IntValue("ItemTableSize", static_cast<int32_t>(table_bytes.size()));
    *FindValue(file, "_Initialize_", "ItemTable") = BlobValue("ItemTable", EncodeLzmaData(table_bytes));
    *FindValue(file, "_Initialize_", "ItemData") = BlobValue("ItemData", std::vector<uint8_t>{1, 2, 3, 4});
    return WriteIni(file);
  };
  // Offset 1 with size 3 ends exactly at byte 4 and gives {2, 3, 4}.
  EXPECT_EQ(Bytes(Load(placed(1, 3)).Update.Items.at(0).Data), (std::vector<uint8_t>{2, 3, 4}));
  // Negative offsets, 2 + 3 = 5 and 5 + 1 = 6 all run outside the four bytes.
  for (const auto& [offset, size] : {std::pair{-1, 3}, std::pair{INT32_MIN, 3}, std::pair{2, 3}, std::pair{5, 1}}) {
    EXPECT_EQ(LoadError(placed(offset, size)), "Invalid package: the data of UpdateItem0 lies outside ItemData")
        << offset << " " << size;
  }
}

// A compressed picture that does not decode is no picture, as an unreadable one; a compressed
// document that does not is a damaged package.
TEST(UpdateFile, ACompressedSettingThatDoesNotDecode) {
  UpdateSource source = SampleUpdate();
  source.DocumentText.clear();
  for (int i = 0; i < 100; ++i) source.DocumentText += "The same clause again.\r\n";
  // A repetitive document and a single-colour picture, so CompressedWhereSmaller stores both
  // compressed; the lambdas below look up their Picture and DocumentText payloads and their size
  // keys.
  const std::vector<uint8_t> picture =
      WriteBmp({.Width = 64, .Height = 64, .Bits = 24, .Pixels = std::vector<uint32_t>(64 * 64, 0x336699)});
  const IniFile good = PackageIni(source, picture, ItemLayout::Table, SettingsForm::CompressedWhereSmaller);
  const Loaded loaded = Load(WriteIni(good));
  EXPECT_EQ(loaded.Update.DocumentText, source.DocumentText);
  EXPECT_EQ(loaded.Update.Picture.Width(), 64);

  const auto with = [&](std::string_view key, IniValue value) {
    IniFile file = good;
    *FindValue(file, "_Initialize_", key) = std::move(value);
    return WriteIni(file);
  };
  // Rebuilds the key's blob without its first four and last three payload bytes.
  const auto cut = [&](std::string_view key) {
    IniFile copy = good;
    std::vector<uint8_t> blob = FindValue(copy, "_Initialize_", key)->Payload;
    return BlobValue(std::string(key), std::span(blob).subspan(4, blob.size() - 7));
  };
  const int32_t picture_size = static_cast<int32_t>(picture.size());
  // A wrong PictureSize or a cut Picture leaves the picture empty, and the document still loads.
  for (const auto& bytes : {with("PictureSize", IntValue("PictureSize", picture_size + 1)),
                            with("PictureSize", IntValue("PictureSize", -1)), with("Picture", cut("Picture"))}) {
    const Loaded without_picture = Load(bytes);
    EXPECT_TRUE(without_picture.Update.Picture.Empty());
    EXPECT_EQ(without_picture.Update.DocumentText, source.DocumentText);
  }
  const int32_t text_size = static_cast<int32_t>(source.DocumentText.size());
  // A wrong DocumentTextSize, whether smaller, negative or huge, or a cut DocumentText makes the
  // whole load fail.
  for (const auto& bytes : {with("DocumentTextSize", IntValue("DocumentTextSize", text_size - 1)),
                            with("DocumentTextSize", IntValue("DocumentTextSize", -1)),
                            with("DocumentTextSize", IntValue("DocumentTextSize", 0x7FFFFFFF)),
                            with("DocumentText", cut("DocumentText"))}) {
    EXPECT_EQ(LoadError(bytes), "The update data is damaged");
  }
}

// Names that fit no code page travel as UTF-8, which the key says; without it they are in the
// language's code page, as in every package from before the key.
TEST(UpdateFile, ReadsWhetherTheNamesAreUtf8) {
  UpdateSource source = SampleUpdate();
  // With no NamesUtf8 key in the package, the flag reads 0.
  EXPECT_EQ(Load(WriteIni(PackageIni(source))).Update.NamesUtf8, 0);
  source.NamesUtf8 = 1;
  source.Items[0].OriginName = "\xCE\xA9mega-\xD0\x9A-\xE6\x97\xA5.dll";  // "Ωmega-К-日.dll"
  for (const ItemLayout layout : {ItemLayout::Sections, ItemLayout::Table}) {
    const auto [package, update] = Load(WriteIni(PackageIni(source, {}, layout)));
    EXPECT_EQ(update.NamesUtf8, 1);
    // The UTF-8 name is kept byte for byte in both layouts.
    EXPECT_EQ(update.Items.at(0).OriginName, source.Items[0].OriginName) << "the bytes as they are";
  }
}

TEST(UpdateFile, ClearKeepsThePicture) {
  UpdateSource source = SampleUpdate();
  source.NamesUtf8 = 1;
  auto [package, update] = Load(WriteIni(PackageIni(source, SmallPicture())));
  ASSERT_EQ(update.NamesUtf8, 1);
  // Clear resets NamesUtf8, the items and every checked setting, but the picture is still there
  // afterwards.
  update.Clear();
  EXPECT_EQ(update.NamesUtf8, 0);
  EXPECT_TRUE(update.Items.empty());
  EXPECT_EQ(update.Language, 0);
  EXPECT_EQ(update.Backup, 0);
  EXPECT_EQ(update.FormCaption, "");
  EXPECT_FALSE(update.Picture.Empty());
}

}  // namespace
}  // namespace sfx
