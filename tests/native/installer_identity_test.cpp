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

struct IcoImage {
  uint8_t Width = 0;
  uint8_t Height = 0;
  uint16_t BitCount = 32;
  std::vector<uint8_t> Data;
};

// An .ico file of Images; Offsets, when given, replace the real image offsets.
std::vector<uint8_t> Ico(const std::vector<IcoImage>& images, uint16_t type = 1, std::vector<uint32_t> offsets = {}) {
  ByteWriter out;
  out.WriteU16(0);
  out.WriteU16(type);
  out.WriteU16(static_cast<uint16_t>(images.size()));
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
    out.WriteU32(i < offsets.size() ? offsets[i] : at);
    at += static_cast<uint32_t>(image.Data.size());
  }
  for (const IcoImage& image : images) out.WriteBytes(image.Data);
  return out.TakeBytes();
}

const ResourceEntry* Find(const ResourceList& resources, uint16_t type, const ResourceId& name) {
  for (const auto& r : resources) {
    if (r.Type == ResourceId::Numbered(type) && r.Name == name) return &r;
  }
  return nullptr;
}

std::vector<uint8_t> Of(std::span<const uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

TEST(InstallerIdentity, AnIcoFileBecomesIconsAndAGroup) {
  const std::vector<uint8_t> small(40, 0x11), large(96, 0x22);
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
  for (const Case& c : cases) {
    try {
      IconResourcesFromIco(c.File);
      ADD_FAILURE() << c.What << " was taken";
    } catch (const Error& failure) {
      EXPECT_EQ(failure.Message(), c.Message) << c.What;
    }
  }
}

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
  const std::map<std::string, std::string> expected = {
      {"(FileVersion)", "2.1.0.7"},       {"CompanyName", "Example Ltd"},   {"FileDescription", "Editor update"},
      {"FileVersion", "2.1.0.7"},         {"InternalName", "editor-update"}, {"LegalCopyright", "© 2026 Example Ltd"},
      {"OriginalFilename", "editor-update.exe"}, {"ProductName", "Редактор"}, {"ProductVersion", "2.1.0.7"}};
  EXPECT_EQ(ReadVersionStrings(info), expected);
  // The translation that the string table's key "040904B0" promises: US English, Unicode.
  const std::vector<uint8_t> translation = {'T', 0, 'r', 0, 'a', 0, 'n', 0, 's', 0, 'l', 0, 'a', 0, 't', 0,
                                            'i', 0, 'o', 0, 'n', 0, 0, 0, 0, 0, 0x09, 0x04, 0xB0, 0x04};
  EXPECT_NE(std::search(info.begin(), info.end(), translation.begin(), translation.end()), info.end());
  EXPECT_EQ(info.end() - std::search(info.begin(), info.end(), translation.begin(), translation.end()),
            static_cast<std::ptrdiff_t>(translation.size()));

  std::vector<uint8_t> cut(info.begin(), info.end() - 10);
  PutU16(cut, 0, static_cast<uint16_t>(cut.size()));
  EXPECT_THROW(ReadVersionStrings(cut), Error);
}

TEST(InstallerIdentity, TheInstallerCarriesTheVendorsIconAndVersionInsteadOfTheStubs) {
  const std::vector<uint8_t> stub = TestStub();
  const std::vector<uint8_t> package = {'p', 'k', 'g'};
  const std::vector<uint8_t> image(64, 0x5A);
  InstallerIdentity identity{.Icon = IconResourcesFromIco(Ico({{32, 32, 32, image}, {16, 16, 32, image}})),
                             .VersionInfo = VersionInfoResource(Strings())};
  const std::vector<uint8_t> installer = Installer(stub, package, identity);
  const ResourceList resources = ReadResources(PeImage(installer));

  const ResourceEntry* group = Find(resources, kRtGroupIcon, ResourceId::Named("MAINICON"));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(Of(group->Data), identity.Icon->Group);
  EXPECT_EQ(group->Language, 1033);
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

  // Without them, the stub's own icon stays as it was.
  const std::vector<uint8_t> plain = Installer(stub, package);
  const ResourceList stub_resources = ReadResources(PeImage(stub));
  const ResourceList plain_resources = ReadResources(PeImage(plain));
  EXPECT_EQ(Of(Find(plain_resources, kRtGroupIcon, ResourceId::Named("MAINICON"))->Data),
            Of(Find(stub_resources, kRtGroupIcon, ResourceId::Named("MAINICON"))->Data));
  EXPECT_EQ(Of(Find(plain_resources, kRtIcon, ResourceId::Numbered(1))->Data),
            Of(Find(stub_resources, kRtIcon, ResourceId::Numbered(1))->Data));
}

TEST(InstallerIdentity, ManifestKeys) {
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
  EXPECT_EQ(refused("company = Example\n"), "m:3: \"company\" is version information, which needs \"product-version\"");
  EXPECT_EQ(refused("icon =\n"), "m:3: \"icon\" names no file");
}

}  // namespace
}  // namespace sfx
