// sfxpack as a vendor runs it, in process: diff two versions of a product folder, build the
// installer, inspect it and extract its package; and one clear line, with nothing written,
// for each kind of failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <tuple>

#include "authoring/codec/byte_diff.h"
#include "authoring/codec/delta_encode.h"
#include "authoring/codec/lzma_encode.h"
#include "authoring/codec/patch_writer.h"
#include "authoring/diff/changed_file_forms.h"
#include "authoring/diff/folder_diff.h"
#include "authoring/package/bmp_writer.h"
#include "authoring/package/package_listing.h"
#include "authoring/package/package_writer.h"
#include "authoring/pe/pe_embed.h"
#include "authoring/platform/content_hash.h"
#include "authoring/platform/file_io.h"
#include "base/byte_reader.h"
#include "codec/byte_patch_data.h"
#include "codec/damaged_data.h"
#include "common/archive_bytes.h"
#include "loaded_installer.h"
#include "package/item_data.h"
#include "package/lame_ini.h"
#include "package/update_file.h"
#include "sfxpack_commands.h"
#include "sfxpack_run.h"
#include "sfxpack_stub_fixture.h"

namespace sfx {
namespace {

namespace fs = std::filesystem;

std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Bytes that LZMA cannot shrink, the same for the same seed.
std::string Noise(std::size_t size, unsigned seed) {
  std::string noise(size, '\0');
  std::mt19937 random(seed);
  for (char& c : noise) c = static_cast<char>(random());
  return noise;
}

// The product folder's files by their path, as the installer leaves them after applying
// Update's items (patches applied with the installer's own parser).
std::map<std::string, std::string> Applied(std::map<std::string, std::string> files, const TUpdateFile& update) {
  for (const TFileItem& item : update.Items) {
    std::string path = item.Path.empty() ? item.OriginName : item.Path + "/" + item.OriginName;
    for (char& c : path) {
      if (c == '\\') c = '/';
    }
    if (item.Action == ActionDeleteFile) files.erase(path);
    if (item.Action == ActionReplaceFile) files[path].assign(item.Data.begin(), item.Data.end());
    if (item.Action == ActionBytePatch) {
      EXPECT_EQ(item.CheckSize, 1);
      EXPECT_EQ(static_cast<std::size_t>(item.Size), files.at(path).size()) << path;
      const BytePatch patch = ParseBytePatch(item.Data);
      std::string& file = files.at(path);
      file.resize(patch.NewLength);
      patch.ForEachRecord([&](const BytePatchRecord& record) {
        if (record.Offset + record.Bytes.size() > file.size()) file.resize(record.Offset + record.Bytes.size());
        std::copy(record.Bytes.begin(), record.Bytes.end(), file.begin() + record.Offset);
      });
    }
  }
  return files;
}

TEST(Sfxpack, FromTwoFoldersToAnInstallerAndBack) {
  TempDir dir;
  std::string big(20000, 'x');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i * 7 % 26);
  std::string big_changed = big;
  big_changed.replace(5000, 5, "HELLO");
  big_changed += "and a tail";
  const std::map<std::string, std::string> old_files = {
      {"bin/app.exe", big}, {"bin/gone.dll", "gone"}, {"readme.txt", "version 1"}, {"same.txt", "same"}};
  const std::map<std::string, std::string> new_files = {
      {"bin/app.exe", big_changed}, {"readme.txt", "version 2"}, {"same.txt", "same"}, {"bin/new.dat", "new"},
      // A new folder: the installer makes it for the replacement.
      {"data/levels/one.dat", "level"}};
  for (const auto& [name, content] : old_files) dir.Write("old/" + name, content);
  for (const auto& [name, content] : new_files) dir.Write("new/" + name, content);
  const std::string stub = dir.Write("sfxpatch.exe", TestStub());

  Result diff = Sfxpack({"diff", dir.File("old"), dir.File("new") + "/", "-o", dir.File("update.manifest")});
  ASSERT_EQ(diff.Code, 0) << diff.Err;
  EXPECT_EQ(diff.Err, "");
  EXPECT_EQ(diff.Out, "Wrote " + dir.File("update.manifest") + ": 5 items. Check its [update] settings, then run sfxpack build.\n");
  const std::string manifest = Text(ReadWholeFile(dir.File("update.manifest")));
  // The texts that every run shows are there for the vendor to change, named after the new folder.
  EXPECT_NE(manifest.find("\nproduct = new\n"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("\ncaption = new Update\n"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("\nbutton = Update\n"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("folder = bin\nname = app.exe\naction = bytes\nfrom = old/bin/app.exe\nto = new/bin/app.exe\n"
                          "check-size = from\n"),
            std::string::npos)
      << manifest;
  EXPECT_NE(manifest.find("folder = bin\nname = gone.dll\naction = delete\n"), std::string::npos);
  EXPECT_NE(manifest.find("folder = bin\nname = new.dat\naction = replace\ndata = new/bin/new.dat\n"), std::string::npos);
  EXPECT_NE(manifest.find("name = readme.txt\naction = replace\ndata = new/readme.txt\n"), std::string::npos);
  EXPECT_NE(manifest.find("\n\n[item]\nfolder = data\\levels\nname = one.dat\naction = replace\ndata = new/data/levels/one.dat\n"),
            std::string::npos)
      << manifest;
  EXPECT_EQ(manifest.find("same.txt"), std::string::npos);

  // As diff wrote it, the manifest builds. The default stub is the one beside sfxpack.
  Result build = Sfxpack({"build", dir.File("update.manifest"), "-o", dir.File("setup.exe")}, dir.Path() / "sfxpack");
  ASSERT_EQ(build.Code, 0) << build.Err;
  const std::vector<uint8_t> installer = ReadWholeFile(dir.File("setup.exe"));
  EXPECT_FALSE(fs::exists(dir.File("setup.exe.partial")));
  EXPECT_EQ((fs::status(dir.File("setup.exe")).permissions() & fs::perms::owner_exec), fs::perms::owner_exec);

  Result inspect = Sfxpack({"inspect", dir.File("setup.exe")});
  ASSERT_EQ(inspect.Code, 0) << inspect.Err;
  EXPECT_NE(inspect.Out.find("an installer carrying a package of "), std::string::npos) << inspect.Out;
  EXPECT_NE(inspect.Out.find("Product      new\n"), std::string::npos) << inspect.Out;
  EXPECT_NE(inspect.Out.find("Items        5, in an item table\n"), std::string::npos) << inspect.Out;
  EXPECT_NE(inspect.Out.find("0  bytes    bin\\app.exe            47  20000\n"), std::string::npos) << inspect.Out;
  EXPECT_NE(inspect.Out.find("new length 20010, mode 1, 2 records\n"), std::string::npos) << inspect.Out;
  EXPECT_NE(inspect.Out.find("1  delete   bin\\gone.dll            0  -\n"), std::string::npos) << inspect.Out;

  Result extract = Sfxpack({"extract", dir.File("setup.exe"), "-o", dir.File("package.lr4")});
  ASSERT_EQ(extract.Code, 0) << extract.Err;
  const std::vector<uint8_t> package = ReadWholeFile(dir.File("package.lr4"));
  EXPECT_EQ(Text(package), Text(std::vector<uint8_t>(PackageIn(installer).begin(), PackageIn(installer).end())));
  Result inspect_package = Sfxpack({"inspect", dir.File("package.lr4")});
  EXPECT_NE(inspect_package.Out.find(dir.File("package.lr4") + ": a package of "), std::string::npos);

  TUpdateFile update;
  ByteReader stream(package);
  update.LoadFromStream(stream);
  EXPECT_EQ(update.ProjectName, "new");
  EXPECT_EQ(update.FormCaption, "new Update");
  EXPECT_EQ(update.ButtonCaption, "Update");
  EXPECT_EQ(update.Language, 1);
  EXPECT_EQ(update.AllOrNothing, 1) << "a fresh manifest asks for it";
  EXPECT_NE(inspect.Out.find("Run          all or nothing\n"), std::string::npos) << inspect.Out;
  EXPECT_EQ(Applied(old_files, update), new_files);

  // Built again from the same manifest, the installer is the same to the byte.
  ASSERT_EQ(Sfxpack({"build", dir.File("update.manifest"), "-o", dir.File("again.exe"), "--stub", stub}).Code, 0);
  EXPECT_EQ(ReadWholeFile(dir.File("again.exe")), installer);
}

TEST(Sfxpack, EmbedPutsAReadyPackageIntoAStubAndReplacesAnEarlierOne) {
  TempDir dir;
  const std::string stub = dir.Write("stub.exe", TestStub());
  const std::vector<uint8_t> second_package = WriteIni(PackageIni(UpdateSource{.ProjectName = "second, longer"}));
  const std::string first = dir.Write("first.lr4", WriteIni(PackageIni(UpdateSource{.ProjectName = "first"})));
  const std::string second = dir.Write("second.lr4", second_package);
  ASSERT_EQ(Sfxpack({"embed", stub, first, dir.File("one.exe")}).Code, 0);
  ASSERT_EQ(Sfxpack({"embed", dir.File("one.exe"), second, dir.File("two.exe")}).Code, 0);
  const std::vector<uint8_t> two = ReadWholeFile(dir.File("two.exe"));
  EXPECT_EQ(std::vector<uint8_t>(PackageIn(two).begin(), PackageIn(two).end()), second_package);
}

// The stub decides where the package keeps its items: in an item table, with data that items
// share stored once, for a stub that reads it, and in sections for one from before.
TEST(Sfxpack, BuildWritesAnItemTableForAStubThatReadsIt) {
  TempDir dir;
  dir.Write("fix.dll", Noise(3000, 3));
  const std::string manifest = dir.Write(
      "u.manifest", Settings() + "[item]\nfolder = a\nname = fix.dll\naction = replace\ndata = fix.dll\n"
                    "[item]\nfolder = b\nname = fix.dll\naction = replace\ndata = fix.dll\n");
  const std::string stub = dir.Write("stub.exe", TestStub());
  const std::string old_stub = dir.Write("old-stub.exe", TestStub(StubAge::BeforeItemTable));
  ASSERT_EQ(Sfxpack({"build", manifest, "-o", dir.File("new.exe"), "--stub", stub}).Code, 0);
  ASSERT_EQ(Sfxpack({"build", manifest, "-o", dir.File("old.exe"), "--stub", old_stub}).Code, 0);
  const LoadedInstaller table = LoadInstaller(dir.File("new.exe"));
  const LoadedInstaller sections = LoadInstaller(dir.File("old.exe"));
  EXPECT_TRUE(table.Update.ItemsInTable());
  EXPECT_FALSE(sections.Update.ItemsInTable());
  ASSERT_EQ(sections.Update.Items.size(), 2u);
  EXPECT_EQ(sections.Update.Items[1].Path, "b");
  EXPECT_LT(PackageIn(table.Bytes).size() + 2900, PackageIn(sections.Bytes).size());

  // A package with an item table is refused for an older stub, which would find no items.
  ASSERT_EQ(Sfxpack({"extract", dir.File("new.exe"), "-o", dir.File("table.lr4")}).Code, 0);
  const Result refused = Sfxpack({"embed", old_stub, dir.File("table.lr4"), dir.File("again.exe")});
  EXPECT_EQ(refused.Err, "sfxpack: " + old_stub + " is an installer stub from before item tables, which would find "
                         "no items in this package: use the sfxpatch.exe that comes with this sfxpack\n");
  EXPECT_FALSE(fs::exists(dir.File("again.exe")));
}

#ifdef SFX_SOURCE_DIR
// The tests' stand-in stub is marked from the same constants that sfxpack checks, so only the
// real stub's resource script tells whether they say what the installer does: a feature
// missing there would make sfxpack refuse every package that needs it.
TEST(Sfxpack, TheRealStubsMarkNamesEveryFeatureThatSfxpackChecks) {
  std::ifstream script(SFX_SOURCE_DIR "/src/resources/sfxpatch.rc");
  const std::string text{std::istreambuf_iterator<char>(script), std::istreambuf_iterator<char>()};
  std::string mark(kStubMarkText);
  for (std::string_view feature :
       {kStubDeltaFeature, kStubItemTableFeature, kStubStoredStretchFeature, kStubAllOrNothingFeature,
        kStubCompressedSettingsFeature, kStubBlocksFeature, kStubUtf8NamesFeature, kStubInflatedDeltaFeature}) {
    mark += feature;
  }
  EXPECT_NE(text.find("SFXSTUB RCDATA { \"" + mark + "\" }"), std::string::npos) << text;
}
#endif

TEST(Sfxpack, InspectListsPatchesAndSaysWhatTheInstallerWould) {
  UpdateSource update;
  update.Language = 0;
  update.ProjectName = "\xCF\xF0\xEE\xE5\xEA\xF2";  // "Проект" in CP1251
  update.Items.push_back({.OriginName = "app.exe",
                          .Path = "bin",
                          .Action = ActionResourcePatch,
                          .Data = WriteResourcePatch({{.Type = uint16_t{10}, .Name = std::string("CONFIG"), .Data = {1, 2, 3}},
                                                      {.Type = std::string("MYTYPE"), .Name = uint16_t{7}, .LanguageId = 0}})});
  std::vector<uint8_t> cut = WriteBytePatch({.NewLength = 4, .PatchMode = 1, .Records = {{.Offset = 0, .Bytes = {1, 2}}}});
  cut.pop_back();
  update.Items.push_back({.OriginName = "data.bin", .Action = ActionBytePatch, .Data = cut, .CheckSize = 1, .Size = 99});
  update.Items.push_back({.OriginName = "x", .Action = 9});
  TempDir dir;
  const std::string file = dir.Write("p.lr4", WriteIni(PackageIni(update)));
  Result inspect = Sfxpack({"inspect", file});
  ASSERT_EQ(inspect.Code, 0) << inspect.Err;
  EXPECT_NE(inspect.Out.find("Product      Проект\n"), std::string::npos) << inspect.Out;
  EXPECT_NE(inspect.Out.find("Language     ru (0)\n"), std::string::npos) << inspect.Out;
  EXPECT_NE(inspect.Out.find("     put RCDATA \"CONFIG\" language 1033, 3 bytes\n"), std::string::npos) << inspect.Out;
  EXPECT_NE(inspect.Out.find("     delete \"MYTYPE\" 7 language 0\n"), std::string::npos) << inspect.Out;
  EXPECT_NE(inspect.Out.find("1  bytes      data.bin       25  99\n"), std::string::npos) << inspect.Out;
  EXPECT_NE(inspect.Out.find("  99\n     the installer would skip this item: Stream read error\n"), std::string::npos)
      << inspect.Out;
  EXPECT_NE(inspect.Out.find("2  none (9)   x"), std::string::npos) << inspect.Out;

  // A package the installer cannot load fails with the message of its error box.
  IniFile bad;
  bad.Version = 2;
  const std::string bad_file = dir.Write("bad.lr4", WriteIni(bad));
  Result refused = Sfxpack({"inspect", bad_file});
  EXPECT_EQ(refused.Code, 1);
  EXPECT_EQ(refused.Err, "sfxpack: " + bad_file + ": cFg (1)!>2\n");
  const std::string stub = dir.Write("stub.exe", TestStub());
  EXPECT_EQ(Sfxpack({"inspect", stub}).Err, "sfxpack: " + stub + ": Resource LR4 not found\n");
  EXPECT_EQ(Sfxpack({"extract", file, "-o", dir.File("out.lr4")}).Err,
            "sfxpack: " + file + ": not an installer (no PE file)\n");
}

TEST(Sfxpack, BuildGivesTheInstallerTheVendorsIconAndVersionAndInspectShowsThem) {
  TempDir dir;
  const std::string stub = dir.Write("stub.exe", TestStub());
  const std::vector<uint8_t> image(40, 7);
  std::vector<uint8_t> ico = {0, 0, 1, 0, 1, 0, 48, 48, 0, 0, 1, 0, 32, 0, 40, 0, 0, 0, 22, 0, 0, 0};
  ico.insert(ico.end(), image.begin(), image.end());
  dir.Write("art/editor.ico", ico);
  // Texts of an odd and of an even length: the latter end their nodes off a 32-bit boundary.
  const struct {
    std::string Version, Numbers, Company, Description, Copyright, Output;
  } cases[] = {
      {"2.1", "2.1.0.0", "Example Ltd", "Editor update", "(c) Example", "editor-update"},
      {"2.10", "2.10.0.0", "Example Inc", "Editor update 2", "(c) Example 2026", "editor-update2"},
  };
  std::string manifest;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Version);
    manifest = dir.Write("update.manifest",
        "[update]\nlanguage = en\nproduct = Editor\nicon = art/editor.ico\ncompany = " + c.Company +
        "\nproduct-version = " + c.Version + "\ndescription = " + c.Description + "\ncopyright = " + c.Copyright +
        "\ncaption = Editor Update\nbutton = Update\n");
    const Result built = Sfxpack({"build", manifest, "-o", dir.File(c.Output + ".exe"), "--stub", stub});
    ASSERT_EQ(built.Code, 0) << built.Err;
    const Result shown = Sfxpack({"inspect", dir.File(c.Output + ".exe")});
    ASSERT_EQ(shown.Code, 0) << shown.Err;
    for (const std::string& line : std::vector<std::string>{"Icon MAINICON: 48x48 32-bit\n", "Version information:\n", "  CompanyName: " + c.Company + "\n",
          "  ProductName: Editor\n", "  ProductVersion: " + c.Version + "\n", "  FileVersion: " + c.Version + "\n",
          "  (FileVersion): " + c.Numbers + "\n", "  OriginalFilename: " + c.Output + ".exe\n",
          "  InternalName: " + c.Output + "\n", "  LegalCopyright: " + c.Copyright + "\n",
          "  FileDescription: " + c.Description + "\n"}) {
      EXPECT_NE(shown.Out.find(line), std::string::npos) << line << shown.Out;
    }
  }

  // A file that is no icon: one line naming the manifest's line, and no installer.
  dir.Write("art/editor.ico", "BM not an icon");
  const Result refused = Sfxpack({"build", manifest, "-o", dir.File("bad.exe"), "--stub", stub});
  EXPECT_EQ(refused.Code, 1);
  EXPECT_EQ(refused.Err, "sfxpack: " + manifest + ":4: \"art/editor.ico\": not an .ico file: the header is not that of an icon\n");
  EXPECT_FALSE(fs::exists(dir.File("bad.exe")));
}

TEST(Sfxpack, BuildWritesTheWebLabelAndInspectShowsIt) {
  TempDir dir;
  const std::string stub = dir.Write("stub.exe", TestStub());
  const struct {
    std::string keys;
    std::string shown;
  } cases[] = {
      {"", "Web label    default (www.sfxpatch.org, opens nothing)\n"},
      {"web-label = Поддержка\nweb-address = https://example.com/help?id=7\n",
       "Web label    \"Поддержка\", opens https://example.com/help?id=7\n"},
      {"web-address = mailto:help@example.com\n",
       "Web label    \"mailto:help@example.com\", opens mailto:help@example.com\n"},
      {"web-label = none\n", "Web label    hidden\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const std::string manifest = dir.Write("update.manifest", Settings("ru") + c.keys);
    const Result built = Sfxpack({"build", manifest, "-o", dir.File("setup.exe"), "--stub", stub});
    ASSERT_EQ(built.Code, 0) << built.Err;
    const Result shown = Sfxpack({"inspect", dir.File("setup.exe")});
    ASSERT_EQ(shown.Code, 0) << shown.Err;
    EXPECT_NE(shown.Out.find(c.shown), std::string::npos) << shown.Out;
  }

  // A package made by another tool with an address the installer refuses.
  UpdateSource update;
  update.Language = 1;
  update.WebLabel = "Help";
  update.WebAddress = "C:\\Windows\\System32\\cmd.exe";
  const std::string package = dir.Write("other.lr4", WriteIni(PackageIni(update)));
  const Result shown = Sfxpack({"inspect", package});
  ASSERT_EQ(shown.Code, 0) << shown.Err;
  EXPECT_NE(shown.Out.find("Web label    \"Help\", opens nothing: the installer refuses the address "
                           "\"C:\\Windows\\System32\\cmd.exe\"\n"),
            std::string::npos)
      << shown.Out;

  // A bad address: one line naming the manifest's line, and no installer.
  const std::string bad = dir.Write("bad.manifest", "[update]\nlanguage = en\nweb-address = file:///C:/x.exe\n");
  const Result refused = Sfxpack({"build", bad, "-o", dir.File("bad.exe"), "--stub", stub});
  EXPECT_EQ(refused.Code, 1);
  EXPECT_EQ(refused.Err.rfind("sfxpack: " + bad + ":3: bad \"web-address\" \"file:///C:/x.exe\": ", 0), 0u) << refused.Err;
  EXPECT_FALSE(fs::exists(dir.File("bad.exe")));
}

TEST(Sfxpack, EachFailureIsOneLineAndWritesNothing) {
  TempDir dir;
  const std::string stub = dir.Write("stub.exe", TestStub());
  const std::string head = Settings();
  const std::string other_program = dir.Write("other.exe", std::span<const uint8_t>(kTinyPe));
  dir.Write("data/empty.bin", "");
  dir.Write("data/a.txt", "a");
  dir.Write("data/not-a-picture.bmp", "BM but nothing more");
  dir.Write("data/guide.txt", "Stra\xC3\x9F" "e \xD0\x96");  // "Straße Ж"
  dir.Write("setup.exe", "an earlier installer");
  struct Case {
    const char* why;
    std::string manifest;
    std::vector<std::string> arguments;  // after "build MANIFEST -o setup.exe"
    std::string message;
  };
  const std::string m = dir.File("m.manifest");
  const Case cases[] = {
      {"a data file is missing", head + "[item]\nname = a\naction = replace\ndata = data/missing.bin\n", {"--stub", stub},
       m + ":9: Cannot read \"" + dir.File("data/missing.bin") + "\": no such file"},
      {"a data file is a folder", head + "[item]\nname = a\naction = replace\ndata = data\n", {"--stub", stub},
       m + ":9: Cannot read \"" + dir.File("data") + "\": it is a folder"},
      {"an empty resource", head + "[item]\nname = a\naction = resources\nput = RCDATA A 0 data/empty.bin\n", {"--stub", stub},
       m + ":9: \"data/empty.bin\" is empty, and an empty resource deletes it: write \"delete\" for that"},
      {"a picture that is no BMP", head + "picture = data/not-a-picture.bmp\n", {"--stub", stub},
       m + ":6: \"data/not-a-picture.bmp\" is not a BMP picture that the installer can show: Invalid bitmap"},
      {"a document that does not fit the code page", Settings("ru") + "document = guide\ndocument-file = data/guide.txt\n",
       {"--stub", stub}, m + ":7: \"data/guide.txt\": the character \"ß\" (U+00DF) does not fit code page 1251"},
      {"a stub that is no PE file", head, {"--stub", dir.File("data/a.txt")}, dir.File("data/a.txt") + " is not an installer stub"},
      {"a program that is no stub of ours", head, {"--stub", other_program}, other_program + " is not an installer stub"},
      {"no stub beside sfxpack", head, {},
       "no sfxpatch.exe beside sfxpack (\"" + (fs::path("/nowhere") / "sfxpatch.exe").string() +
           "\"): give the installer stub with --stub"},
      {"a bad manifest", head + "[item]\nname = a\naction = replace\n", {"--stub", stub}, m + ":6: a replace item needs \"data\""},
      // A manifest whose installer would show an empty caption, sentence and button.
      {"the texts that every run shows are missing", "[update]\nlanguage = en\n[item]\nname = a\naction = delete\n",
       {"--stub", stub}, m + ":1: fill in \"product\", \"caption\" and \"button\" in [update]: the installer shows them"},
      {"two of them are missing", "# Ours.\n[update]\nlanguage = ru\ncaption = Обновление\n", {"--stub", stub},
       m + ":2: fill in \"product\" and \"button\" in [update]: the installer shows them"},
      {"one is left empty", "[update]\nlanguage = en\nproduct = P\ncaption =\nbutton = Go\n", {"--stub", stub},
       m + ":1: fill in \"caption\" in [update]: the installer shows it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    dir.Write("m.manifest", c.manifest);
    std::vector<std::string> arguments = {"build", m, "-o", dir.File("setup.exe")};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const Result result = Sfxpack(arguments);
    EXPECT_EQ(result.Code, 1);
    EXPECT_EQ(result.Err, "sfxpack: " + c.message + "\n");
    EXPECT_EQ(Text(ReadWholeFile(dir.File("setup.exe"))), "an earlier installer");
    EXPECT_FALSE(fs::exists(dir.File("setup.exe.partial")));
  }
  EXPECT_EQ(Sfxpack({"build", dir.File("none.manifest"), "-o", dir.File("x.exe")}).Err,
            "sfxpack: Cannot read \"" + dir.File("none.manifest") + "\": no such file\n");
  EXPECT_EQ(Sfxpack({"diff", dir.File("nothing"), dir.File("data"), "-o", dir.File("d.manifest")}).Err,
            "sfxpack: \"" + dir.File("nothing") + "\" is not a folder\n");
  EXPECT_FALSE(fs::exists(dir.File("d.manifest")));
  EXPECT_FALSE(fs::exists(dir.File("d.manifest.cache.partial"))) << "nor the cache for build";
}

TEST(Sfxpack, EveryCommandHasHelp) {
  for (const char* command : {"build", "inspect", "extract", "diff", "embed"}) {
    const Result help = Sfxpack({command, "--help"});
    EXPECT_EQ(help.Code, 0) << command;
    EXPECT_NE(help.Out.find(std::string("Usage: sfxpack ") + command), std::string::npos) << help.Out;
  }
  EXPECT_EQ(Sfxpack({"--help"}).Code, 0);
}

}  // namespace
}  // namespace sfx

namespace sfx {
namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(ContentHash, Sha256KnownAnswersAndTheirText) {
  EXPECT_EQ(HexText(Sha256(Bytes("abc"))), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(HexText(Sha256({})), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  const std::string upper = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
  EXPECT_EQ(ParseSha256Text(upper), Sha256(Bytes("abc")));
  EXPECT_EQ(ParseSha256Text(upper.substr(2)), std::nullopt);
  EXPECT_EQ(ParseSha256Text(upper + "00"), std::nullopt);
}

// diff gives every item it makes the hashes of the versions and asks for compressed data;
// build compresses where that is smaller and writes the hashes as the installer reads them.
TEST(Sfxpack, DiffWritesHashesAndBuildStoresCompressedData) {
  TempDir dir;
  std::string program(60000, ' ');
  for (std::size_t i = 0; i < program.size(); ++i) program[i] = "mov eax, ebx; call "[i % 19];
  // Bytes changed in place, in one stretch: a byte patch says that in fewer bytes than a delta.
  std::string program_2 = program;
  program_2.replace(30000, 3000, std::string(3000, 'z'));
  const std::map<std::string, std::string> old_files = {{"app.exe", program}, {"gone.txt", "gone"}};
  const std::map<std::string, std::string> new_files = {{"app.exe", program_2}, {"new.txt", program}};
  for (const auto& [name, content] : old_files) dir.Write("old/" + name, content);
  for (const auto& [name, content] : new_files) dir.Write("new/" + name, content);
  const std::string stub = dir.Write("sfxpatch.exe", TestStub());

  ASSERT_EQ(Sfxpack({"diff", dir.File("old"), dir.File("new"), "-o", dir.File("u.manifest")}).Code, 0);
  const std::string manifest = Text(ReadWholeFile(dir.File("u.manifest")));
  const std::string old_hash = HexText(Sha256(Bytes(program)));
  const std::string new_hash = HexText(Sha256(Bytes(program_2)));
  EXPECT_NE(manifest.find("name = app.exe\naction = bytes\nfrom = old/app.exe\nto = new/app.exe\ncheck-size = from\n"
                          "source-hash = " + old_hash + "\nresult-hash = " + new_hash + "\ncompress = lzma\n"),
            std::string::npos)
      << manifest;
  EXPECT_NE(manifest.find("name = new.txt\naction = replace\ndata = new/new.txt\nresult-hash = " + old_hash +
                          "\ncompress = lzma\n"),
            std::string::npos)
      << manifest;
  EXPECT_NE(manifest.find("name = gone.txt\naction = delete\n\n"), std::string::npos) << manifest;

  ASSERT_EQ(Sfxpack({"build", dir.File("u.manifest"), "-o", dir.File("setup.exe"), "--stub", stub}).Code, 0);
  const LoadedInstaller installer = LoadInstaller(dir.File("setup.exe"));
  const TUpdateFile& update = installer.Update;
  ASSERT_EQ(update.Items.size(), 3u);
  const TFileItem& app = update.Items[0];
  EXPECT_EQ(app.Codec, kCodecLzma);
  EXPECT_LT(app.DataSize, 1000);
  EXPECT_EQ(HexText(app.SourceHash), old_hash);
  EXPECT_EQ(HexText(app.ResultHash), new_hash);
  // Decoded, the data is the byte patch that makes the new version.
  const PlainItem plain(app);
  EXPECT_EQ(plain.Item().DataSize, app.DecodedSize);
  TUpdateFile decoded;
  decoded.Items.push_back(plain.Item());
  EXPECT_EQ(Applied({{"app.exe", program}}, decoded).at("app.exe"), program_2);
  EXPECT_TRUE(update.Items[1].SourceHash.empty());
  EXPECT_EQ(update.Items[2].Codec, kCodecLzma);

  Result inspect = Sfxpack({"inspect", dir.File("setup.exe")});
  ASSERT_EQ(inspect.Code, 0) << inspect.Err;
  EXPECT_NE(inspect.Out.find("     lzma, " + std::to_string(app.DataSize) + " bytes stored, " +
                             std::to_string(app.DecodedSize) + " decoded\n"
                             "     source sha256 " + old_hash + "\n     result sha256 " + new_hash + "\n"),
            std::string::npos)
      << inspect.Out;
}

// Data that LZMA cannot shrink is stored as it is; a hash that is not the named file's is
// refused, since every installer would then refuse the item.
TEST(Sfxpack, BuildStoresIncompressibleDataAsItIsAndRefusesStaleHashes) {
  TempDir dir;
  dir.Write("noise.bin", Noise(5000, 7));
  dir.Write("old.bin", "old");
  dir.Write("new.bin", "new!");
  const std::string stub = dir.Write("sfxpatch.exe", TestStub());
  const std::string head = Settings() + "[item]\nname = a\n";
  dir.Write("m1", head + "action = replace\ndata = noise.bin\ncompress = lzma\n");
  ASSERT_EQ(Sfxpack({"build", dir.File("m1"), "-o", dir.File("s.exe"), "--stub", stub}).Code, 0);
  const LoadedInstaller installer = LoadInstaller(dir.File("s.exe"));
  const TUpdateFile& update = installer.Update;
  EXPECT_EQ(update.Items.at(0).Codec, kCodecStored);
  EXPECT_EQ(update.Items.at(0).DataSize, 5000);

  const std::string wrong = std::string(64, '0');
  const struct {
    std::string Manifest;
    std::string Error;
  } cases[] = {
      {head + "action = replace\ndata = new.bin\nresult-hash = " + wrong + "\n",
       "m:10: the hash is not that of \"new.bin\" (" + HexText(Sha256(Bytes("new!"))) + ")"},
      {head + "action = bytes\nfrom = old.bin\nto = new.bin\nsource-hash = " + wrong + "\n",
       "m:11: the hash is not that of \"old.bin\" (" + HexText(Sha256(Bytes("old"))) + ")"},
  };
  for (const auto& c : cases) {
    dir.Write("m", c.Manifest);
    const Result build = Sfxpack({"build", dir.File("m"), "-o", dir.File("t.exe"), "--stub", stub});
    EXPECT_EQ(build.Err, "sfxpack: " + dir.File("m") + c.Error.substr(1) + "\n");
    EXPECT_FALSE(fs::exists(dir.File("t.exe")));
  }
}

// sfxpack build of u.manifest in Dir refuses a stub of Age, which would misread the package
// (Why), and writes nothing; with Stub it writes setup.exe.
void BuildOnlyWithCurrentStub(TempDir& dir, StubAge age, const std::string& why, const std::string& stub) {
  const std::string old_stub = dir.Write("old-stub.exe", TestStub(age));
  const Result refused = Sfxpack({"build", dir.File("u.manifest"), "-o", dir.File("setup.exe"), "--stub", old_stub});
  EXPECT_EQ(refused.Err, "sfxpack: " + old_stub + " is an installer stub from before " + why +
                             ": use the sfxpatch.exe that comes with this sfxpack\n");
  EXPECT_FALSE(fs::exists(dir.File("setup.exe")));
  ASSERT_EQ(Sfxpack({"build", dir.File("u.manifest"), "-o", dir.File("setup.exe"), "--stub", stub}).Code, 0);
}

// "yes" puts AllOrNothing into the package, which inspect shows and only a stub that runs
// items all or nothing may carry; "no" leaves the package as it was before the key.
TEST(Sfxpack, BuildWritesAllOrNothingOnlyWhenAskedAndOlderStubsRefuseIt) {
  TempDir dir;
  dir.Write("fix.dll", "fix");
  const std::string stub = dir.Write("stub.exe", TestStub());
  const std::string old_stub = dir.Write("old-stub.exe", TestStub(StubAge::BeforeAllOrNothing));
  const std::string items = "[item]\nname = fix.dll\naction = replace\ndata = fix.dll\n";
  const struct {
    std::string key;
    uint8_t all_or_nothing;
  } cases[] = {{"", 0}, {"all-or-nothing = no\n", 0}, {"all-or-nothing = yes\n", 1}};
  std::vector<std::vector<uint8_t>> packages;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string manifest =
        dir.Write("u.manifest", "[update]\nlanguage = en\nproduct = Fix\ncaption = Fix\nbutton = Update\n" + c.key + items);
    const Result built = Sfxpack({"build", manifest, "-o", dir.File("setup.exe"), "--stub", stub});
    ASSERT_EQ(built.Code, 0) << built.Err;
    const LoadedInstaller installer = LoadInstaller(dir.File("setup.exe"));
    EXPECT_EQ(installer.Update.AllOrNothing, c.all_or_nothing);
    packages.emplace_back(PackageIn(installer.Bytes).begin(), PackageIn(installer.Bytes).end());
    const Result shown = Sfxpack({"inspect", dir.File("setup.exe")});
    EXPECT_EQ(shown.Out.find("Run          all or nothing\n") != std::string::npos, c.all_or_nothing == 1) << shown.Out;
    if (c.all_or_nothing == 0) {
      EXPECT_EQ(Sfxpack({"build", manifest, "-o", dir.File("old.exe"), "--stub", old_stub}).Code, 0);
    }
  }
  EXPECT_EQ(packages[1], packages[0]) << "\"no\" writes the package of a manifest without the key";

  // An older stub would pass over the setting: build and embed refuse it, and write nothing.
  ASSERT_EQ(Sfxpack({"extract", dir.File("setup.exe"), "-o", dir.File("all.lr4")}).Code, 0);
  fs::remove(dir.File("setup.exe"));
  BuildOnlyWithCurrentStub(dir, StubAge::BeforeAllOrNothing, "all-or-nothing runs, which would change files one by one",
                           stub);
  const Result refused = Sfxpack({"embed", old_stub, dir.File("all.lr4"), dir.File("again.exe")});
  EXPECT_EQ(refused.Err, "sfxpack: " + old_stub + " is an installer stub from before all-or-nothing runs, which would "
                         "change files one by one: use the sfxpatch.exe that comes with this sfxpack\n");
  EXPECT_FALSE(fs::exists(dir.File("again.exe")));
}

// A picture and a document that compress travel compressed, for a stub that reads them so: the
// installer gets the same picture and text as from a package that stores them as they are,
// which an older stub is given instead. A picture of noise stays as it is. Embedding the
// compressed package into an older stub is refused.
TEST(Sfxpack, PictureAndDocumentTravelCompressedWhereThatIsSmaller) {
  TempDir dir;
  BmpImage smooth{.Width = 200, .Height = 120};
  for (uint32_t y = 0; y < 120; ++y) {
    for (uint32_t x = 0; x < 200; ++x) smooth.Pixels.push_back(x << 16 | y << 8 | 0x40);
  }
  BmpImage noise{.Width = 60, .Height = 40};
  std::mt19937 random(3);
  for (int i = 0; i < 60 * 40; ++i) noise.Pixels.push_back(random() & 0xFFFFFF);
  dir.Write("smooth.bmp", WriteBmp(smooth));
  dir.Write("noise.bmp", WriteBmp(noise));
  std::string license;
  for (int i = 0; i < 200; ++i) license += "Clause " + std::to_string(i) + ": the licensee may install this update.\n";
  dir.Write("license.txt", license);
  dir.Write("fix.dll", "fix");
  const std::string stub = dir.Write("stub.exe", TestStub());
  const std::string old_stub = dir.Write("old-stub.exe", TestStub(StubAge::BeforeCompressedSettings));
  const auto build = [&](const std::string& picture, const std::string& with_stub, const std::string& output) {
    dir.Write("u.manifest", "[update]\nlanguage = en\nproduct = Fix\ncaption = Fix\nbutton = Update\n"
                            "document = license\ndocument-file = license.txt\npicture = " + picture +
                                "\n[item]\nname = fix.dll\naction = replace\ndata = fix.dll\n");
    const Result built = Sfxpack({"build", dir.File("u.manifest"), "-o", dir.File(output), "--stub", with_stub});
    EXPECT_EQ(built.Code, 0) << built.Err;
    return LoadInstaller(dir.File(output));
  };
  const auto keys = [](const LoadedInstaller& installer) {
    TLameIni ini;
    ByteReader stream(PackageIn(installer.Bytes));
    ini.LoadFromStream(stream);
    std::string found;
    for (const char* key : {"PictureSize", "DocumentTextSize"}) {
      if (ini.ValueExists("_Initialize_", key)) found += std::string(found.empty() ? "" : " ") + key;
    }
    return found;
  };

  const LoadedInstaller compressed = build("smooth.bmp", stub, "compressed.exe");
  const LoadedInstaller as_is = build("smooth.bmp", old_stub, "as-is.exe");
  EXPECT_EQ(keys(compressed), "PictureSize DocumentTextSize");
  EXPECT_TRUE(compressed.Update.SettingsCompressed());
  EXPECT_EQ(keys(as_is), "");
  EXPECT_FALSE(as_is.Update.SettingsCompressed());
  EXPECT_LT(PackageIn(compressed.Bytes).size() * 4, PackageIn(as_is.Bytes).size());
  EXPECT_EQ(compressed.Update.Picture.Width(), 200);
  EXPECT_EQ(compressed.Update.Picture.Pixels(), as_is.Update.Picture.Pixels());
  EXPECT_EQ(compressed.Update.DocumentText.size(), license.size() + 200) << "line ends are CR LF";
  EXPECT_EQ(compressed.Update.DocumentText, as_is.Update.DocumentText);

  const LoadedInstaller noisy = build("noise.bmp", stub, "noisy.exe");
  EXPECT_EQ(keys(noisy), "DocumentTextSize");
  EXPECT_EQ(noisy.Update.Picture.Width(), 60);

  ASSERT_EQ(Sfxpack({"extract", dir.File("compressed.exe"), "-o", dir.File("compressed.lr4")}).Code, 0);
  const Result refused = Sfxpack({"embed", old_stub, dir.File("compressed.lr4"), dir.File("again.exe")});
  EXPECT_EQ(refused.Err, "sfxpack: " + old_stub + " is an installer stub from before compressed pictures and "
                         "documents, which it would not show: use the sfxpatch.exe that comes with this sfxpack\n");
  EXPECT_FALSE(fs::exists(dir.File("again.exe")));
}

// A program whose code moved: diff ships it as a delta, which build makes with both hashes and
// inspect lists; verify applies the package to the old folder and finds the new one, and says
// what is wrong when the package does not fit the folders it is given.
TEST(Sfxpack, ChangedProgramsTravelAsDeltasThatVerifyChecks) {
  TempDir dir;
  std::mt19937 random(7);
  std::string program(150000, '\0');
  for (std::size_t i = 0; i < program.size(); ++i) {
    program[i] = (i % 64) < 40 ? "\x55\x8B\xEC\x83\xEC\x10\xE8"[i % 7] : static_cast<char>(random());
  }
  std::string program_2 = program;
  program_2.insert(1000, program.substr(90000, 3000));  // new code early on moves everything after it
  program_2[120000] ^= 1;
  dir.Write("old/bin/app.exe", program);
  dir.Write("old/readme.txt", "one");
  dir.Write("new/bin/app.exe", program_2);
  dir.Write("new/readme.txt", "two");
  const std::string stub = dir.Write("sfxpatch.exe", TestStub());

  ASSERT_EQ(Sfxpack({"diff", dir.File("old"), dir.File("new"), "-o", dir.File("u.manifest")}).Code, 0);
  const std::string manifest = Text(ReadWholeFile(dir.File("u.manifest")));
  // Of the methods, the smaller delta is kept.
  std::size_t smallest = SIZE_MAX;
  std::string_view method;
  for (const DeltaMethodName& each : kDeltaMethods) {
    const std::size_t size = MakeDelta(Bytes(program), Bytes(program_2), each.Method)->size();
    if (size < smallest) std::tie(smallest, method) = std::tuple(size, each.Name);
  }
  EXPECT_NE(manifest.find("name = app.exe\naction = delta\nfrom = old/bin/app.exe\nto = new/bin/app.exe\nmethod = " +
                          std::string(method) + "\nsource-hash = " + HexText(Sha256(Bytes(program))) +
                          "\nresult-hash = " + HexText(Sha256(Bytes(program_2))) + "\n"),
            std::string::npos)
      << manifest;
  // A stub from before delta items would pass over them and report them done.
  BuildOnlyWithCurrentStub(dir, StubAge::BeforeDeltas, "delta items, which it would pass over", stub);
  const LoadedInstaller installer = LoadInstaller(dir.File("setup.exe"));
  const TUpdateFile& update = installer.Update;
  const TFileItem& app = update.Items.at(0);
  EXPECT_EQ(app.Action, ActionRebuildFile);
  EXPECT_EQ(app.DecodedSize, static_cast<int32_t>(program_2.size()));
  EXPECT_LT(app.DataSize, 2000);
  EXPECT_EQ(app.SourceHash.size(), 32u);
  EXPECT_EQ(app.ResultHash.size(), 32u);
  const Result inspect = Sfxpack({"inspect", dir.File("setup.exe")});
  EXPECT_EQ(static_cast<std::size_t>(app.DataSize), smallest);
  EXPECT_NE(inspect.Out.find("delta by " + std::string(method) + ", " + std::to_string(app.DataSize) +
                             " bytes stored, 153000 rebuilt\n"),
            std::string::npos)
      << inspect.Out;

  const Result verified = Sfxpack({"verify", dir.File("old"), dir.File("new"), dir.File("setup.exe")});
  EXPECT_EQ(verified.Code, 0) << verified.Err;
  EXPECT_EQ(verified.Out, "Verified " + dir.File("setup.exe") + ": it turns " + dir.File("old") + " into " +
                              dir.File("new") + " (2 files compared).\n");

  // A customer's program of another version, a file the new version does not have, one that
  // the update leaves as it was when it should not, and one of the new version's size but
  // other bytes.
  dir.Write("other/bin/app.exe", program.substr(1));
  dir.Write("other/readme.txt", "one");
  dir.Write("other/extra.txt", "x");
  dir.Write("other/notes.txt", "left as it was");
  dir.Write("newer/bin/app.exe", program_2);
  dir.Write("newer/readme.txt", "three");
  dir.Write("newer/notes.txt", "left as it WAS");
  const Result failed = Sfxpack({"verify", dir.File("other"), dir.File("newer"), dir.File("setup.exe")});
  EXPECT_EQ(failed.Code, 1);
  EXPECT_EQ(failed.Out, "item 0 (bin/app.exe): The file is not the expected version\n"
                        "bin/app.exe: differs from the new version after the update\n"
                        "notes.txt: differs from the new version after the update\n"
                        "readme.txt: differs from the new version after the update\n"
                        "extra.txt: left behind by the update\n");
  EXPECT_EQ(failed.Err, "sfxpack: " + dir.File("setup.exe") + " does not turn " + dir.File("other") + " into " +
                            dir.File("newer") + ": 5 problems\n");
}

// sfxpack makes LZMA deltas only of files of at most 32 MB together (rebuilding holds both and
// takes several times as long as a copy): a manifest that asks for one of larger files is
// refused, and without a method the delta is made by copy-add.
TEST(Sfxpack, BuildRefusesAnLzmaDeltaOfFilesOver32MbTogether) {
  TempDir dir;
  std::string old(16u << 20, 'a');
  for (std::size_t i = 0; i < old.size(); i += 4096) old[i] = static_cast<char>(i >> 12);
  std::string fresh = old + "!";
  dir.Write("old.bin", old);
  dir.Write("new.bin", fresh);
  const std::string stub = dir.Write("sfxpatch.exe", TestStub());
  const std::string head = Settings() + "[item]\nname = a\naction = delta\nfrom = old.bin\nto = new.bin\n";
  dir.Write("m", head + "method = lzma\n");
  const Result refused = Sfxpack({"build", dir.File("m"), "-o", dir.File("s.exe"), "--stub", stub});
  EXPECT_EQ(refused.Err, "sfxpack: " + dir.File("m") + ":6: the files are too large for this delta method\n");
  EXPECT_FALSE(fs::exists(dir.File("s.exe")));
  dir.Write("m", head);
  ASSERT_EQ(Sfxpack({"build", dir.File("m"), "-o", dir.File("s.exe"), "--stub", stub}).Code, 0);
  const LoadedInstaller installer = LoadInstaller(dir.File("s.exe"));
  const TUpdateFile& update = installer.Update;
  ASSERT_FALSE(update.Items.at(0).Data.empty());
  EXPECT_EQ(update.Items.at(0).Data[0], kDeltaCopyAdd);
}

// An installer holds a byte or resource patch whole and refuses one larger than
// kLargestPatchData: build refuses to write one.
TEST(Sfxpack, BuildRefusesPatchesLargerThanAnInstallerTakes) {
  TempDir dir;
  // As large as an installer takes a patch: its byte patch from nothing, or a resource patch
  // that puts it, is larger.
  dir.Write("empty.bin", "");
  dir.Write("big.bin", std::string(kLargestPatchData, 'x'));
  const std::string stub = dir.Write("sfxpatch.exe", TestStub());
  const std::string head = Settings() + "[item]\nname = a\n";
  const uint64_t resource_patch_size =
      WriteResourcePatch({{.Type = uint16_t{10}, .Name = std::string("A"), .LanguageId = 0, .Data = {1}}}).size() - 1 +
      kLargestPatchData;
  const struct {
    std::string Manifest;
    std::string Error;
  } cases[] = {
      {head + "action = bytes\nfrom = empty.bin\nto = big.bin\n",
       "the byte patch is " + std::to_string(kLargestPatchData + 24) +
           " bytes, more than an installer takes (64 MB): make the item a delta or a replacement"},
      {head + "action = resources\nput = RCDATA A 0 big.bin\ncompress = lzma\n",
       "the resource patch is " + std::to_string(resource_patch_size) + " bytes, more than an installer takes (64 MB)"},
  };
  for (const auto& c : cases) {
    dir.Write("m", c.Manifest);
    const Result build = Sfxpack({"build", dir.File("m"), "-o", dir.File("s.exe"), "--stub", stub});
    EXPECT_EQ(build.Err, "sfxpack: " + dir.File("m") + ":6: " + c.Error + "\n");
    EXPECT_FALSE(fs::exists(dir.File("s.exe")));
  }
}

// Every form made in full, as diff made them before it gave any up: the sizes of the
// replacement, the byte patch and each delta method.
struct FullForms {
  uint64_t Replacement = 0;
  uint64_t BytePatch = 0;
  std::vector<std::optional<uint64_t>> Deltas;

  FullForms(const std::vector<uint8_t>& old, const std::vector<uint8_t>& fresh) {
    const auto stored = [](const std::vector<uint8_t>& data) {
      return data.empty() ? 0 : std::min<uint64_t>(data.size(), EncodeLzmaData(data).size());
    };
    Replacement = stored(fresh);
    BytePatch = stored(ComputeBytePatch(old, fresh));
    for (const DeltaMethodName& method : kDeltaMethods) {
      const std::optional<std::vector<uint8_t>> delta = MakeDelta(old, fresh, method.Method);
      Deltas.push_back(delta ? std::optional<uint64_t>(delta->size()) : std::nullopt);
    }
  }
};

// An archive whose entries were rebuilt: diff ships it as a delta that stores the rebuilt
// entries as they are, which only a stub that applies such deltas may carry.
TEST(Sfxpack, RebuiltArchivesTravelAsDeltasWithStoredStretches) {
  TempDir dir;
  const std::vector<uint8_t> archive = ArchiveBytes(1);
  const std::vector<uint8_t> archive_2 = ArchiveBytes(2);
  dir.Write("old/lib.jar", Text(archive));
  dir.Write("new/lib.jar", Text(archive_2));
  const std::string stub = dir.Write("sfxpatch.exe", TestStub());
  ASSERT_EQ(Sfxpack({"diff", dir.File("old"), dir.File("new"), "-o", dir.File("u.manifest")}).Code, 0);
  const std::string manifest = Text(ReadWholeFile(dir.File("u.manifest")));
  EXPECT_NE(manifest.find("name = lib.jar\naction = delta\nfrom = old/lib.jar\nto = new/lib.jar\nmethod = lzma-stored\n"),
            std::string::npos)
      << manifest;

  BuildOnlyWithCurrentStub(dir, StubAge::BeforeStoredStretches,
                           "deltas with stored stretches, which it would refuse as damaged", stub);
  const LoadedInstaller installer = LoadInstaller(dir.File("setup.exe"));
  const TFileItem& item = installer.Update.Items.at(0);
  EXPECT_EQ(item.Data[0], kDeltaLzmaStoredStretches);
  const Result inspect = Sfxpack({"inspect", dir.File("setup.exe")});
  EXPECT_NE(inspect.Out.find("delta by lzma-stored, " + std::to_string(item.DataSize) + " bytes stored, " +
                             std::to_string(archive_2.size()) + " rebuilt\n"),
            std::string::npos)
      << inspect.Out;
  const Result verified = Sfxpack({"verify", dir.File("old"), dir.File("new"), dir.File("setup.exe")});
  EXPECT_EQ(verified.Code, 0) << verified.Err;
}

// A form is given up as soon as it is larger than one already made; the form diff picks, and
// its size, stay what making every form in full gives (of equal ones, the replacement before
// the byte patch before a delta, and the first delta method), and every size it lists is true.
TEST(Sfxpack, FormsGivenUpEarlyLeaveTheChoiceAsMakingEveryForm) {
  std::mt19937 random(11);
  std::vector<uint8_t> program(300000);
  for (std::size_t i = 0; i < program.size(); ++i) {
    program[i] = (i % 64) < 40 ? "\x55\x8B\xEC\x83\xEC\x10\xE8"[i % 7] : static_cast<uint8_t>(random());
  }
  std::vector<uint8_t> few_bytes = program;
  few_bytes[1000] ^= 1;
  few_bytes[200000] ^= 2;
  std::vector<uint8_t> moved = program;
  moved.insert(moved.begin() + 500, program.begin() + 90000, program.begin() + 93000);
  std::vector<uint8_t> noise(200000);
  for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
  const std::vector<uint8_t> text(150000, 'a');
  struct Case {
    const char* Name;
    std::vector<uint8_t> Old, New;
  };
  const Case cases[] = {
      {"a few bytes changed", program, few_bytes},
      {"code moved", program, moved},
      {"new content that does not compress", program, noise},
      {"new content that compresses well", program, text},
      {"from nothing", {}, program},
      {"to nothing", program, {}},
      {"archive with rebuilt entries", ArchiveBytes(1), ArchiveBytes(2)},
  };
  for (const Case& c : cases) {
    const FullForms full(c.Old, c.New);
    ChangedFileForms expected;
    expected.Replacement = {full.Replacement};
    expected.BytePatch = FormSize{full.BytePatch};
    for (std::size_t i = 0; i < full.Deltas.size(); ++i) {
      if (full.Deltas[i] && (!expected.Delta || *full.Deltas[i] < expected.Delta->Bytes)) {
        expected.Delta = FormSize{*full.Deltas[i]};
        expected.DeltaMethod = kDeltaMethods[i].Method;
      }
    }
    const ChangedFileForms forms = MeasureForms(c.Old, c.New);
    const ChangedFileForm smallest = expected.Smallest();
    ASSERT_EQ(forms.Smallest(), smallest) << c.Name << ": " << forms.Listing();
    const uint64_t winner = smallest == ChangedFileForm::Delta       ? expected.Delta->Bytes
                            : smallest == ChangedFileForm::BytePatch ? full.BytePatch
                                                                     : full.Replacement;
    const auto listed_truly = [&](const FormSize& listed, uint64_t size, const std::string& form) {
      if (!listed.Over) {
        EXPECT_EQ(listed.Bytes, size) << c.Name << ", " << form;
        return;
      }
      EXPECT_GE(listed.Bytes, winner) << c.Name << ", " << form;
      EXPECT_GT(size, listed.Bytes) << c.Name << ", " << form;
    };
    listed_truly(forms.Replacement, full.Replacement, "compressed file");
    ASSERT_TRUE(forms.BytePatch) << c.Name;
    listed_truly(*forms.BytePatch, full.BytePatch, "byte patch");
    ASSERT_EQ(forms.Delta.has_value(), expected.Delta.has_value()) << c.Name;
    if (expected.Delta) listed_truly(*forms.Delta, expected.Delta->Bytes, "delta");
    if (smallest == ChangedFileForm::Delta) {
      EXPECT_EQ(forms.DeltaMethod, expected.DeltaMethod) << c.Name;
    }
  }
  // The byte patch of a few bytes is made first; the compressed file is given up once it passes it.
  const ChangedFileForms few = MeasureForms(program, few_bytes);
  EXPECT_EQ(few.Smallest(), ChangedFileForm::BytePatch);
  EXPECT_EQ(few.Listing(), "Stored sizes: compressed file over " + std::to_string(few.BytePatch->Bytes) +
                               ", byte patch " + std::to_string(few.BytePatch->Bytes) + ", delta " +
                               few.Delta->Text() + " bytes.");
  EXPECT_TRUE(few.Replacement.Over);
}

// An installer refuses a byte patch larger than it takes (kLargestPatchData): diff never ships
// one, even where it is the smallest form, and gives up no other form for having passed it.
TEST(Sfxpack, DiffShipsNoBytePatchLargerThanAnInstallerTakes) {
  std::mt19937 random(5);
  std::vector<uint8_t> program(100000);
  for (std::size_t i = 0; i < program.size(); ++i) {
    program[i] = (i % 64) < 40 ? "\x55\x8B\xEC\x83\xEC\x10\xE8"[i % 7] : static_cast<uint8_t>(random());
  }
  std::vector<uint8_t> few_bytes = program;
  few_bytes[1000] ^= 1;
  few_bytes[60000] ^= 2;
  const uint64_t patch_size = ComputeBytePatch(program, few_bytes).size();
  ASSERT_EQ(MeasureForms(program, few_bytes, patch_size).Smallest(), ChangedFileForm::BytePatch);

  const ChangedFileForms forms = MeasureForms(program, few_bytes, patch_size - 1);
  EXPECT_FALSE(forms.BytePatch);
  // What the other forms made in full choose: a delta, of its full size.
  const FullForms full(program, few_bytes);
  std::size_t best = 0;
  for (std::size_t i = 1; i < full.Deltas.size(); ++i) {
    if (full.Deltas[i] && (!full.Deltas[best] || *full.Deltas[i] < *full.Deltas[best])) best = i;
  }
  ASSERT_TRUE(full.Deltas[best]);
  ASSERT_LT(*full.Deltas[best], full.Replacement);
  ASSERT_EQ(forms.Smallest(), ChangedFileForm::Delta) << forms.Listing();
  EXPECT_EQ(*forms.Delta, FormSize{*full.Deltas[best]}) << forms.Listing();
  EXPECT_EQ(forms.DeltaMethod, kDeltaMethods[best].Method);
  EXPECT_EQ(forms.Listing().find("byte patch"), std::string::npos) << forms.Listing();
}

// Files changed the same way (a library copied to several folders) are measured once: each
// gets an item of the same form.
TEST(Sfxpack, DiffMeasuresFilesChangedTheSameWayOnce) {
  TempDir dir;
  std::string program(80000, '\0');
  for (std::size_t i = 0; i < program.size(); ++i) program[i] = "\x55\x8B\xEC\x83\xEC\x10\xE8"[i % 7] + (i / 997);
  std::string program_2 = program;
  program_2[5000] ^= 1;
  for (const char* folder : {"a", "b", "c/d"}) {
    dir.Write("old/" + std::string(folder) + "/lib.dll", program);
    dir.Write("new/" + std::string(folder) + "/lib.dll", program_2);
  }
  // The same new content from another old version is another change.
  dir.Write("old/e/lib.dll", program.substr(1));
  dir.Write("new/e/lib.dll", program_2);
  Progress quiet;
  const FolderDiff diff = DiffFolders(dir.File("old"), dir.File("new"), dir.Path(), quiet);
  EXPECT_EQ(diff.ItemCount, 4u);
  EXPECT_EQ(diff.MeasuredChanges, 2u);
  const std::string listing = MeasureForms(Bytes(program), Bytes(program_2)).Listing();
  for (const char* folder : {"folder = a\n", "folder = b\n", "folder = c\\d\n"}) {
    EXPECT_NE(diff.Manifest.find("# " + listing + "\n[item]\n" + folder + "name = lib.dll\naction = bytes\n"),
              std::string::npos)
        << folder << diff.Manifest;
  }
}

// A Windows installer cannot make symbolic links. diff takes a link to a file as the file it
// points to, wherever that lies; it leaves out a link to a folder (which may hold the tree
// again, or go round) and one that leads to no file, and says so in one line. verify sees the
// folders the same way.
TEST(Sfxpack, DiffTakesLinksToFilesAsTheirFilesAndLeavesOutTheOthers) {
  TempDir dir;
  dir.Write("old/lib/libx.so.1", "one");
  dir.Write("new/lib/libx.so.2", "two");
  dir.Write("elsewhere/notes.txt", "kept elsewhere");
  const fs::path old_folder = dir.Path() / "old", new_folder = dir.Path() / "new";
  std::error_code no_links;
  fs::create_symlink("libx.so.1", old_folder / "lib/libx.so", no_links);
  // The Windows build's run under Wine gets "Function not implemented": links are the Linux
  // tool's matter there.
  if (no_links) GTEST_SKIP() << "this system makes no symbolic links here: " << no_links.message();
  fs::create_symlink("libx.so.2", new_folder / "lib/libx.so");  // a link that changes its file
  fs::create_symlink("../../elsewhere/notes.txt", new_folder / "lib/notes.txt");
  fs::create_directory_symlink("..", new_folder / "lib/up");  // back up the tree
  fs::create_directory_symlink("../elsewhere", new_folder / "shared");
  fs::create_symlink("gone.txt", new_folder / "dangling");
  fs::create_symlink("self", new_folder / "self");  // a loop of links
  const std::string stub = dir.Write("sfxpatch.exe", TestStub());

  const Result diff = Sfxpack({"diff", dir.File("old"), dir.File("new"), "-o", dir.File("u.manifest")});
  ASSERT_EQ(diff.Code, 0) << diff.Err;
  EXPECT_EQ(diff.Err, "sfxpack: warning: 7 symbolic links: taken as the files they point to (3), left out (2 to folders, "
                      "2 that lead to no file)\n");
  const std::string manifest = Text(ReadWholeFile(dir.File("u.manifest")));
  EXPECT_NE(manifest.find("name = libx.so\naction = replace\ndata = new/lib/libx.so\nsource-hash = " +
                          HexText(Sha256(Bytes("one")))),
            std::string::npos)
      << manifest;
  EXPECT_NE(manifest.find("name = notes.txt\naction = replace\ndata = new/lib/notes.txt\nresult-hash = " +
                          HexText(Sha256(Bytes("kept elsewhere")))),
            std::string::npos)
      << manifest;
  for (const char* left_out : {"up", "shared", "dangling", "self"}) {
    EXPECT_EQ(manifest.find("name = " + std::string(left_out) + "\n"), std::string::npos) << left_out;
  }
  ASSERT_EQ(Sfxpack({"build", dir.File("u.manifest"), "-o", dir.File("setup.exe"), "--stub", stub}).Code, 0);
  const Result verified = Sfxpack({"verify", dir.File("old"), dir.File("new"), dir.File("setup.exe")});
  EXPECT_EQ(verified.Code, 0) << verified.Out << verified.Err;
  EXPECT_EQ(verified.Out, "Verified " + dir.File("setup.exe") + ": it turns " + dir.File("old") + " into " +
                              dir.File("new") + " (3 files compared).\n");
}

}  // namespace
}  // namespace sfx
