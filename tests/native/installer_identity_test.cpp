// The vendor's icon and version information on an installer: written with the portable
// resource writer and read back with the project's own resource reader.
#include <gtest/gtest.h>

#include <algorithm>

#include "authoring/manifest/manifest.h"
#include "authoring/pe/installer_identity.h"
#include "authoring/pe/pe_embed.h"
#include "base/byte_writer.h"
#include "base/error.h"
#include "sfxpack_stub_fixture.h"

namespace sfx {
namespace {

// A width or height of 0 stands for 256 pixels in the .ico format.
struct IcoImage {
  uint8_t Width = 0;
  uint8_t Height = 0;
  uint16_t BitCount = 32;
  std::vector<uint8_t> Data;
};

// An .ico file of Images; Offsets, when given, replace the real image offsets.
std::vector<uint8_t> Ico(const std::vector<IcoImage>& images, uint16_t type = 1, std::vector<uint32_t> offsets = {}) {
  ByteWriter out;
  // Header: a reserved zero, the type (1 for an icon; the cursor case passes 2) and the image
  // count.
  out.WriteU16(0);
  out.WriteU16(type);
  out.WriteU16(static_cast<uint16_t>(images.size()));
  // Images follow the 6-byte header and one 16-byte entry per image, so with two images the first
  // starts at 38.
  uint32_t at = static_cast<uint32_t>(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const IcoImage& image = images[i];
    out.WriteU8(image.Width);
    out.WriteU8(image.Height);
    out.WriteU8(0);
    out.WriteU8(0);
    out.WriteU16(1);
    out.WriteU16(image.BitCount);
    out.WriteU32(static_cast<uint32_t>(image.Data.size()));
    // Lets a case point an entry outside the file while the image bytes stay where they are.
    out.WriteU32(i < offsets.size() ? offsets[i] : at);
    at += static_cast<uint32_t>(image.Data.size());
  }
  for (const IcoImage& image : images) out.WriteBytes(image.Data);
  return out.TakeBytes();
}

// Gives the first resource of that numbered type and name, or nullptr when none matches.
const ResourceEntry* Find(const ResourceList& resources, uint16_t type, const ResourceId& name) {
  for (const auto& r : resources) {
    if (r.Type == ResourceId::Numbered(type) && r.Name == name) return &r;
  }
  return nullptr;
}

// Copies a span into a vector so that EXPECT_EQ compares and prints contents.
std::vector<uint8_t> Of(std::span<const uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

TEST(InstallerIdentity, AnIcoFileBecomesIconsAndAGroup) {
  const std::vector<uint8_t> small(40, 0x11), large(96, 0x22);
  // Images come back in file order, so icon number 1 is the 16x16 one.
  const IconResources icon = IconResourcesFromIco(Ico({{16, 16, 8, small}, {0, 0, 32, large}}));
  ASSERT_EQ(icon.Images.size(), 2u);
  EXPECT_EQ(icon.Images[0], small);
  EXPECT_EQ(icon.Images[1], large);
  // Header, then 14-byte entries: the .ico entry's first 12 bytes and the icon's number.
  const std::vector<uint8_t> group = {0, 0, 1, 0, 2, 0,
                                      16, 16, 0, 0, 1, 0, 8, 0, 40, 0, 0, 0, 1, 0,
                                      0, 0, 0, 0, 1, 0, 32, 0, 96, 0, 0, 0, 2, 0};
  EXPECT_EQ(icon.Group, group);
}

TEST(InstallerIdentity, AFileThatIsNoIconIsRefusedInOneLine) {
  const std::vector<uint8_t> image(8, 1);
  const std::vector<uint8_t> good = Ico({{16, 16, 32, image}});
  struct Case {
    const char* What;
    std::vector<uint8_t> File;
    std::string Message;
  };
  // The "list cut" file keeps the 6-byte header and only 6 bytes of the 16-byte entry. "offset
  // far" puts an 8-byte image at 0xFFFFFFF8, whose end wraps to exactly 0 in 32 bits, so the
  // bounds check must not wrap.
  const std::vector<Case> cases = {
      {"empty", {}, "not an .ico file: the file is shorter than its header"},
      {"a BMP", std::vector<uint8_t>{'B', 'M', 0, 0, 0, 0, 0, 0}, "not an .ico file: the header is not that of an icon"},
      {"a cursor", Ico({{16, 16, 32, image}}, 2), "not an .ico file: the header is not that of an icon"},
      {"no images", Ico({}), "not an .ico file: it holds no images"},
      {"list cut", std::vector<uint8_t>(good.begin(), good.begin() + 12), "not an .ico file: the list of images runs past the end of the file"},
      {"image cut", std::vector<uint8_t>(good.begin(), good.end() - 1), "not an .ico file: image 1 lies outside the file"},
      {"offset far", Ico({{16, 16, 32, image}}, 1, {0xFFFFFFF8u}), "not an .ico file: image 1 lies outside the file"},
      {"empty image", Ico({{16, 16, 32, {}}}), "not an .ico file: image 1 is empty"},
  };
  // Catching per case lets every file be checked even after one is accepted.
  for (const Case& c : cases) {
    try {
      IconResourcesFromIco(c.File);
      ADD_FAILURE() << c.What << " was taken";
    } catch (const Error& failure) {
      EXPECT_EQ(failure.Message(), c.Message) << c.What;
    }
  }
}

// One to four dot-separated numbers, each within 16 bits, with missing ones filled as 0. Empty
// parts, spaces, signs, letters, a fifth number and 65536 give no result.
TEST(InstallerIdentity, VersionNumbers) {
  using V = std::array<uint16_t, 4>;
  EXPECT_EQ(ParseVersionNumbers("2"), (V{2, 0, 0, 0}));
  EXPECT_EQ(ParseVersionNumbers("2.1"), (V{2, 1, 0, 0}));
  EXPECT_EQ(ParseVersionNumbers("65535.0.3.7"), (V{65535, 0, 3, 7}));
  for (const char* bad : {"", "2.", ".2", "1.2.3.4.5", "65536", "2.x", "2 .1", "-1"}) {
    EXPECT_FALSE(ParseVersionNumbers(bad)) << bad;
  }
}

VersionStrings Strings() {
  return {.Version = {2, 1, 0, 7},
          .CompanyName = "Example Ltd",
          .ProductName = "Редактор",  // any language: the texts are UTF-16
          .ProductVersion = "2.1.0.7",
          .FileDescription = "Editor update",
          .LegalCopyright = "© 2026 Example Ltd",
          .OriginalFilename = "editor-update.exe",
          .InternalName = "editor-update"};
}

TEST(InstallerIdentity, VersionInformationHoldsTheFixedNumbersTheTextsAndTheTranslation) {
  const std::vector<uint8_t> info = VersionInfoResource(Strings());
  ASSERT_EQ(info.size() % 2, 0u);
  EXPECT_EQ(GetU16(info, 0), info.size());
  EXPECT_EQ(GetU16(info, 2), 52u);  // VS_FIXEDFILEINFO
  // The key "VS_VERSION_INFO" and its terminator end at 6 + 32 = 38; padding to 40.
  EXPECT_EQ(GetU32(info, 40), 0xFEEF04BDu);
  EXPECT_EQ(GetU32(info, 48), 0x00020001u);  // file version 2.1...
  EXPECT_EQ(GetU32(info, 52), 0x00000007u);  // ...0.7
  EXPECT_EQ(GetU32(info, 56), 0x00020001u);  // product version
  // "(FileVersion)" is how the reader reports the fixed numbers. The FileVersion text, which
  // Strings() does not set, comes out equal to ProductVersion; the next test shows this again with
  // zero fixed numbers.
  const std::map<std::string, std::string> expected = {
      {"(FileVersion)", "2.1.0.7"},       {"CompanyName", "Example Ltd"},   {"FileDescription", "Editor update"},
      {"FileVersion", "2.1.0.7"},         {"InternalName", "editor-update"}, {"LegalCopyright", "© 2026 Example Ltd"},
      {"OriginalFilename", "editor-update.exe"}, {"ProductName", "Редактор"}, {"ProductVersion", "2.1.0.7"}};
  EXPECT_EQ(ReadVersionStrings(info), expected);
  // The translation that the string table's key "040904B0" promises: US English, Unicode.
  const std::vector<uint8_t> translation = {'T', 0, 'r', 0, 'a', 0, 'n', 0, 's', 0, 'l', 0, 'a', 0, 't', 0,
                                            'i', 0, 'o', 0, 'n', 0, 0, 0, 0, 0, 0x09, 0x04, 0xB0, 0x04};
  EXPECT_NE(std::search(info.begin(), info.end(), translation.begin(), translation.end()), info.end());
  // The translation ends the resource: the distance from its start to the end equals its own
  // length.
  EXPECT_EQ(info.end() - std::search(info.begin(), info.end(), translation.begin(), translation.end()),
            static_cast<std::ptrdiff_t>(translation.size()));

  // Cutting 10 bytes and rewriting the root length to match leaves the inner nodes claiming bytes
  // past the end.
  std::vector<uint8_t> cut(info.begin(), info.end() - 10);
  PutU16(cut, 0, static_cast<uint16_t>(cut.size()));
  EXPECT_THROW(ReadVersionStrings(cut), Error);
}

TEST(InstallerIdentity, EveryTextReadsBackWhateverPaddingItNeeds) {
  // A text of an even number of characters ends its node 2 bytes short of a 32-bit boundary;
  // the last one (ProductVersion) ends its table and the StringFileInfo there too.
  for (const char* text : {"", "1", "10", "1.0", "10.0"}) {
    SCOPED_TRACE(text);
    // Version stays zero here, so the fixed numbers read back as 0.0.0.0.
    const VersionStrings strings{.CompanyName = text, .ProductName = text, .ProductVersion = text,
                                 .FileDescription = text, .LegalCopyright = text, .OriginalFilename = text,
                                 .InternalName = text};
    const std::map<std::string, std::string> expected = {
        {"(FileVersion)", "0.0.0.0"}, {"CompanyName", text},      {"FileDescription", text}, {"FileVersion", text},
        {"InternalName", text},       {"LegalCopyright", text},   {"OriginalFilename", text}, {"ProductName", text},
        {"ProductVersion", text}};
    EXPECT_EQ(ReadVersionStrings(VersionInfoResource(strings)), expected);
  }
}

// A version resource laid out as Windows' resource compiler writes it: each node starts on a
// 32-bit boundary from the start of the resource, and no length counts the padding after
// its node. Every length below is written out by hand.
std::vector<uint8_t> ResourceCompilerVersionInfo() {
  ByteWriter out;
  // Writes the 6-byte header and the key with its terminator but no padding. Each pad call places
  // padding by hand so that the offsets noted beside each node hold.
  const auto node = [&](uint16_t length, uint16_t value_length, uint16_t type, std::u16string_view key) {
    out.WriteU16(length);
    out.WriteU16(value_length);
    out.WriteU16(type);
    for (char16_t unit : key) out.WriteU16(unit);
    out.WriteU16(0);
  };
  const auto text = [&](std::u16string_view value) {
    for (char16_t unit : value) out.WriteU16(unit);
    out.WriteU16(0);
  };
  const auto pad = [&](int bytes) {
    for (int i = 0; i < bytes; ++i) out.WriteU8(0);
  };
  // The 6-byte header and 32-byte key end at 38; after 2 bytes of padding, the 52-byte fixed
  // information runs from 40 to 92.
  node(368, 52, 0, u"VS_VERSION_INFO");  // 0 .. 368
  pad(2);
  // After the signature and structure version, the file version halves 0x000A0000 and 0 give the
  // expected 10.0.0.0.
  for (uint32_t field : {0xFEEF04BDu, 0x00010000u, 0x000A0000u, 0u, 0x000A0000u, 0u, 0x3Fu, 0u, 0x00040004u, 1u, 0u, 0u, 0u}) {
    out.WriteU32(field);
  }
  node(206, 0, 1, u"StringFileInfo");  // 92 .. 298
  node(170, 0, 1, u"040904B0");        // 128 .. 298
  // The value length counts UTF-16 units with the terminator: "ACME" is 5, taking the 10 bytes
  // from 184 to 194.
  node(42, 5, 1, u"CompanyName");      // 152 .. 194
  pad(2);
  text(u"ACME");
  pad(2);
  node(54, 7, 1, u"FileDescription");  // 196 .. 250
  pad(2);
  text(u"Editor");
  pad(2);
  // The key ends at 288, already on a boundary, so "10.0" follows with no padding. It ends at 298,
  // which is also the end of the table and of the StringFileInfo.
  node(46, 5, 1, u"ProductVersion");  // 252 .. 298
  text(u"10.0");
  pad(2);
  node(68, 0, 1, u"VarFileInfo");  // 300 .. 368
  pad(2);
  // A binary value whose length counts bytes: 4 for the language and code page that end the
  // resource at 368.
  node(36, 4, 0, u"Translation");  // 332 .. 368
  pad(2);
  out.WriteU16(0x0409);
  out.WriteU16(1200);
  EXPECT_EQ(out.Size(), 368u);
  return out.TakeBytes();
}

TEST(InstallerIdentity, VersionInformationOfOtherToolsReadsAsWindowsReadsIt) {
  const std::map<std::string, std::string> expected = {
      {"(FileVersion)", "10.0.0.0"}, {"CompanyName", "ACME"}, {"FileDescription", "Editor"}, {"ProductVersion", "10.0"}};
  std::vector<uint8_t> info = ResourceCompilerVersionInfo();
  EXPECT_EQ(ReadVersionStrings(info), expected);

  // Other writers count the padding after the last string into the lengths that hold it.
  PutU16(info, 92, 208);
  PutU16(info, 128, 172);
  PutU16(info, 252, 48);
  EXPECT_EQ(ReadVersionStrings(info), expected);

  // Lengths that run past what holds them.
  const struct {
    const char* What;
    std::size_t At;
    uint16_t Value;
    std::size_t Size = 368;
  } damaged[] = {
      {"the resource is cut", 0, 368, 300},
      {"shorter than a node's header", 0, 4, 4},
      {"a node shorter than its header", 152, 3},
      {"a key without its end", 0, 20},
      {"a string past its table", 252, 48},
      {"a text past its string", 254, 6},
      {"the fixed file information past its node", 2, 400},
  };
  // Worked cases: a root length of 20 ends before the key's terminator at 38. ProductVersion's
  // length of 48 runs from 252 to 300, past its table's end at 298. A value length of 6 units asks
  // for 12 bytes from 288, again reaching 300.
  for (const auto& d : damaged) {
    std::vector<uint8_t> bytes = ResourceCompilerVersionInfo();
    PutU16(bytes, d.At, d.Value);
    bytes.resize(d.Size);
    try {
      ReadVersionStrings(bytes);
      ADD_FAILURE() << d.What << " was taken";
    } catch (const Error& failure) {
      EXPECT_EQ(failure.Message(), "the version information does not hold together") << d.What;
    }
  }
}

TEST(InstallerIdentity, TheInstallerCarriesTheVendorsIconAndVersionInsteadOfTheStubs) {
  const std::vector<uint8_t> stub = TestStub();
  const std::vector<uint8_t> package = {'p', 'k', 'g'};
  const std::vector<uint8_t> image(64, 0x5A);
  InstallerIdentity identity{.Icon = IconResourcesFromIco(Ico({{32, 32, 32, image}, {16, 16, 32, image}})),
                             .VersionInfo = VersionInfoResource(Strings())};
  const std::vector<uint8_t> installer = Installer(stub, package, identity);
  const ResourceList resources = ReadResources(PeImage(installer));

  // The group language 1033 is the same US English as the version resource's 0x0409.
  const ResourceEntry* group = Find(resources, kRtGroupIcon, ResourceId::Named("MAINICON"));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(Of(group->Data), identity.Icon->Group);
  EXPECT_EQ(group->Language, 1033);
  // The icons carry the numbers that the group entries give, 1 and 2.
  for (uint16_t n : {1, 2}) {
    const ResourceEntry* icon = Find(resources, kRtIcon, ResourceId::Numbered(n));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(Of(icon->Data), image);
  }
  const ResourceEntry* version = Find(resources, kRtVersion, ResourceId::Numbered(1));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->Language, 0x0409);
  EXPECT_EQ(ReadVersionStrings(version->Data).at("CompanyName"), "Example Ltd");
  EXPECT_EQ(Of(Find(resources, kRtRcData, ResourceId::Named("LR4"))->Data), package);
  EXPECT_NE(Find(resources, kRtRcData, ResourceId::Named("SFXSTUB")), nullptr);
  EXPECT_NE(IdentityListing(resources).find("Icon MAINICON: 32x32 32-bit, 16x16 32-bit\n"), std::string::npos)
      << IdentityListing(resources);

  // Started from a share or a removable disk, the loader copies the whole image first.
  const PeImage image_of_installer(installer);
  // The OR keeps the stub's characteristics and adds the well-known run-from-swap flags for
  // removable (0x0400) and network (0x0800) media.
  EXPECT_EQ(GetU16(installer, image_of_installer.CharacteristicsOffset()),
            GetU16(stub, PeImage(stub).CharacteristicsOffset()) | 0x0C00);

  // Without them, the stub's own icon stays as it was.
  const std::vector<uint8_t> plain = Installer(stub, package);
  // Without an identity, the MAINICON group and icon 1 are the stub's, byte for byte.
  const ResourceList stub_resources = ReadResources(PeImage(stub));
  const ResourceList plain_resources = ReadResources(PeImage(plain));
  EXPECT_EQ(Of(Find(plain_resources, kRtGroupIcon, ResourceId::Named("MAINICON"))->Data),
            Of(Find(stub_resources, kRtGroupIcon, ResourceId::Named("MAINICON"))->Data));
  EXPECT_EQ(Of(Find(plain_resources, kRtIcon, ResourceId::Numbered(1))->Data),
            Of(Find(stub_resources, kRtIcon, ResourceId::Numbered(1))->Data));
}

TEST(InstallerIdentity, ManifestKeys) {
  // The second argument names the source in messages. Each message carries the line of the
  // offending key, which is 3 after "[update]" and "language".
  const Manifest manifest = ParseManifest(
      "[update]\nlanguage = en\nproduct = Editor\nicon = art/editor.ico\ncompany = Example Ltd\n"
      "product-version = 2.1\ndescription = Editor update\ncopyright = (c) Example\n",
      "m");
  EXPECT_EQ(manifest.Identity.Icon->Path, "art/editor.ico");
  EXPECT_EQ(manifest.Identity.ProductName, "Editor");
  EXPECT_EQ(manifest.Identity.ProductVersion, "2.1");
  EXPECT_EQ(manifest.Identity.Version, (std::array<uint16_t, 4>{2, 1, 0, 0}));
  EXPECT_EQ(manifest.Identity.CompanyName, "Example Ltd");
  const auto refused = [](const std::string& settings) {
    try {
      ParseManifest("[update]\nlanguage = en\n" + settings, "m");
    } catch (const Error& failure) {
      return failure.Message();
    }
    return std::string("taken");
  };
  EXPECT_EQ(refused("product-version = 2.x\n"),
            "m:3: bad \"product-version\" \"2.x\": one to four numbers from 0 to 65535 with dots between them are "
            "expected, e.g. 2.1.0.7");
  // company counts as version information and is refused without product-version.
  EXPECT_EQ(refused("company = Example\n"), "m:3: \"company\" is version information, which needs \"product-version\"");
  EXPECT_EQ(refused("icon =\n"), "m:3: \"icon\" names no file");
}

}  // namespace
}  // namespace sfx
