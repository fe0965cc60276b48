// sfxpack's command line as vendors meet it: exit codes and usage errors, outputs into a
// folder, the checks of its inputs, warnings (one line per kind), diff onto a manifest the
// vendor has filled in, and the installed tool finding its stub.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "authoring/package/bmp_writer.h"
#include "authoring/package/package_listing.h"
#include "authoring/package/package_writer.h"
#include "authoring/platform/content_hash.h"
#include "authoring/platform/file_io.h"
#include "common/utf16_bytes.h"
#include "sfxpack_commands.h"
#include "sfxpack_run.h"
#include "sfxpack_stub_fixture.h"
#include "sfxpack_usage.h"

namespace sfx {
namespace {

namespace fs = std::filesystem;

using Folder = TempDir;

// Reads the file's bytes into a string as they are, with no decoding, so encodings and byte order
// marks can be compared exactly.
std::string Read(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadWholeFile(path);
  return {bytes.begin(), bytes.end()};
}

// A usage error exits with 2, writes one line to stderr prefixed "sfxpack: " and ending with a
// hint to the right --help, and writes nothing to stdout.
TEST(SfxpackCommandLine, UsageErrorsAreOneLineWithAHintAndExitCode2) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // Each hint names the help of the command involved: the top-level help for a missing or unknown
  // command, and the command's own help otherwise.
  const Case cases[] = {
      {{}, "no command given: build, inspect, extract, diff, embed or verify; see sfxpack --help"},
      {{"frob"}, "unknown command \"frob\": the commands are build, inspect, extract, diff, embed or verify; see sfxpack --help"},
      {{"--frob"}, "unknown option --frob; see sfxpack --help"},
      {{"build", "m.manifest"}, "--output is required; see sfxpack build --help"},
      {{"inspect", "a", "--frob"}, "The following argument was not expected: --frob; see sfxpack inspect --help"},
      {{"embed", "a", "b"}, "OUT is required; see sfxpack embed --help"},
  };
  for (const Case& c : cases) {
    const Result result = Sfxpack(c.arguments);
    EXPECT_EQ(result.Code, 2) << c.message;
    EXPECT_EQ(result.Err, "sfxpack: " + c.message + "\n");
    EXPECT_EQ(result.Out, "");
  }
  const Result version = Sfxpack({"--version"});
  EXPECT_EQ(version.Code, 0);
  // Only the start of the version line is fixed, so the rest may change without breaking the test.
  EXPECT_TRUE(version.Out.starts_with("sfxpack 1.")) << version.Out;
  // A failure of the work itself keeps exit code 1.
  EXPECT_EQ(Sfxpack({"inspect", "no-such-setup.exe"}).Code, 1);
}

TEST(SfxpackCommandLine, HelpEndsWithTheExitCodesAndTheManifestAsTheReadmeSays) {
  const Result help = Sfxpack({"--help"});
  EXPECT_EQ(help.Code, 0);
  // The same footer must appear in both the top-level help and a command's help.
  EXPECT_NE(help.Out.find(std::string(kHelpFooter)), std::string::npos) << help.Out;
  EXPECT_NE(Sfxpack({"build", "--help"}).Out.find(std::string(kHelpFooter)), std::string::npos);
#ifdef SFX_SOURCE_DIR
  // The README quotes the same lines, indented as a block.
  const std::string readme = Read(SFX_SOURCE_DIR "/README.md");
  // The footer is split into lines. Each must appear in the README indented by four spaces and
  // ending in a newline, so it is checked as an indented block. The check runs only when the build
  // defines SFX_SOURCE_DIR.
  std::istringstream lines{std::string(kHelpFooter)};
  for (std::string line; std::getline(lines, line);) {
    EXPECT_NE(readme.find("    " + line + "\n"), std::string::npos) << "README.md does not show: " << line;
  }
#endif
}

TEST(SfxpackCommandLine, AnOutputNamingAFolderIsWrittenIntoIt) {
  Folder dir;
  const std::string stub = dir.Write("stub.exe", TestStub());
  dir.Write("old/a.txt", "one");
  dir.Write("new/a.txt", "two");
  // When -o names an existing folder, each command picks its own file name inside it:
  // update.manifest, setup.exe or package.lr4.
  fs::create_directories(dir.Path() / "out");
  const std::string out = dir.File("out");

  ASSERT_EQ(Sfxpack({"diff", dir.File("old"), dir.File("new"), "-o", out}).Code, 0);
  const std::string manifest = dir.File("out/update.manifest");
  // Data paths are written relative to the manifest's folder, hence ../new from out/.
  EXPECT_NE(Read(manifest).find("data = ../new/a.txt\n"), std::string::npos) << Read(manifest);
  const Result build = Sfxpack({"build", manifest, "-o", out, "--stub", stub});
  ASSERT_EQ(build.Code, 0) << build.Err;
  EXPECT_TRUE(build.Out.starts_with("Wrote " + (fs::path(out) / "setup.exe").string() + ": 1 item")) << build.Out;
  ASSERT_EQ(Sfxpack({"extract", dir.File("out/setup.exe"), "-o", out}).Code, 0);
  // embed writes setup.exe into the old folder. The next line shows that re-embedding the
  // extracted package gives the same bytes as build.
  ASSERT_EQ(Sfxpack({"embed", stub, dir.File("out/package.lr4"), dir.File("old")}).Code, 0);
  EXPECT_EQ(Read(dir.File("old/setup.exe")), Read(dir.File("out/setup.exe")));

  // The file being written has a name of ours beside the output; no message shows it.
  const std::string missing = dir.File("no-such-folder/setup.exe");
  const Result failed = Sfxpack({"build", manifest, "-o", missing, "--stub", stub});
  EXPECT_EQ(failed.Code, 1);
  // Only the start of the message is fixed; the system's reason after the colon varies by
  // platform.
  EXPECT_TRUE(failed.Err.starts_with("sfxpack: Cannot create \"" + missing + "\": ")) << failed.Err;
  EXPECT_EQ(failed.Err.find(".partial"), std::string::npos) << failed.Err;
}

TEST(SfxpackCommandLine, InputsAreCheckedBeforeAnythingIsWritten) {
  Folder dir;
  const std::string stub = dir.Write("stub.exe", TestStub());
  const std::string program = dir.Write("program.exe", std::span<const uint8_t>(kTinyPe));
  const std::string text = dir.Write("notes.txt", "some notes");
  IniFile bad;
  bad.Version = 7;
  // A package of the wrong version is written with WriteIni; the expected message below is taken
  // as it stands.
  const std::string bad_package = dir.Write("bad.lr4", WriteIni(bad));
  // A package from a default UpdateSource must be accepted by embed, unlike the files in the
  // cases.
  const std::string good_package = dir.Write("good.lr4", WriteIni(PackageIni(UpdateSource{})));
  const std::string out = dir.File("setup.exe");

  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"embed", stub, bad_package, out}, bad_package + ": cFg (1)!>7"},
      {{"embed", stub, text, out}, text + " is not a package"},
      {{"embed", stub, program, out}, program + " is not a package"},
      {{"embed", program, good_package, out}, program + " is not an installer stub"},
      {{"inspect", text}, text + " is neither an installer nor a package"},
      {{"inspect", program}, program + " is neither an installer nor a package"},
  };
  for (const Case& c : cases) {
    const Result result = Sfxpack(c.arguments);
    EXPECT_EQ(result.Code, 1) << c.message;
    EXPECT_EQ(result.Err, "sfxpack: " + c.message + "\n");
    // The output never appears, so every one of these inputs is refused before writing starts.
    EXPECT_FALSE(fs::exists(out));
  }
  // An installer is a stub too: its package is replaced.
  ASSERT_EQ(Sfxpack({"embed", stub, good_package, out}).Code, 0);
  // An installer given as the stub has its package replaced, so embed runs again on its own
  // output.
  EXPECT_EQ(Sfxpack({"embed", out, good_package, dir.File("again.exe")}).Code, 0);
  EXPECT_EQ(Sfxpack({"inspect", out}).Code, 0);
}

// Makes a BMP whose pixels cycle through the given number of colours. At 8 bits or fewer the
// pixels are palette indices and the palette has all 2^bits entries; at higher depths each index
// times 0x010203 is the colour value.
std::string Picture(int32_t width, int32_t height, uint16_t bits, int colours) {
  BmpImage image{.Width = width, .Height = height, .Bits = bits};
  for (int32_t i = 0; i < width * height; ++i) {
    const auto colour = static_cast<uint32_t>(i % colours);
    image.Pixels.push_back(bits <= 8 ? colour : colour * 0x010203u);
  }
  if (bits <= 8) {
    for (int c = 0; c < (1 << bits); ++c) image.Palette.push_back(static_cast<uint32_t>(c) * 0x010203u);
  }
  const std::vector<uint8_t> bytes = WriteBmp(image);
  return {bytes.begin(), bytes.end()};
}

TEST(SfxpackCommandLine, WarnsOncePerKind) {
  Folder dir;
  const std::string stub = dir.Write("stub.exe", TestStub());
  dir.Write("v1/a.dll", "same bytes");
  dir.Write("v2/a.dll", "same bytes");
  dir.Write("v2/b.dll", "other bytes");
  dir.Write("fits.bmp", Picture(164, 314, 8, 200));
  dir.Write("small.bmp", Picture(100, 314, 8, 2));
  // Only 16 colours at 24 bits. The file has 164 × 3 × 314 + 54 = 154542 bytes. As an 8-bit BMP it
  // would have 164 × 314 + 54 + 1024 palette bytes = 52574, which is the warning below.
  dir.Write("wasteful.bmp", Picture(164, 314, 24, 16));
  const std::string m = dir.File("m.manifest");
  const std::string head = Settings();
  // from and to hold the same bytes, so this item changes nothing; changed uses two different
  // files.
  const std::string same = "[item]\nname = a.dll\naction = bytes\nfrom = v1/a.dll\nto = v2/a.dll\n";
  const std::string changed = "[item]\nname = a.dll\naction = bytes\nfrom = v1/a.dll\nto = v2/b.dll\n";
  struct Case {
    const char* why;
    std::string manifest;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"no items", head, {m + ": the update has no items: its installer changes no file"}},
      {"a picture of the page's size", head + "picture = fits.bmp\n" + changed, {}},
      {"bytes items whose files are the same", head + same + changed + same + same,
       {m + ": the bytes items at lines 6, 16 and 21 change nothing: their two files are the same"}},
      {"one such item", head + changed + same, {m + ": the bytes item at line 11 changes nothing: its two files are the same"}},
      {"a picture narrower than the page's",
       head + "picture = small.bmp\n" + changed,
       {m + ":6: the picture is 100 x 314 pixels, the setup page shows 164 x 314 (unscaled from the top left corner: "
            "a larger one is cut off, a smaller one leaves the rest white)"}},
      {"a picture larger than it needs to be", head + "picture = wasteful.bmp\n" + changed,
       {m + ":6: the picture's file has 154542 bytes; as an 8-bit BMP it would have 52574"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    dir.Write("m.manifest", c.manifest);
    const Result result = Sfxpack({"build", m, "-o", dir.File("setup.exe"), "--stub", stub});
    // Warnings do not fail the build: the exit code stays 0.
    EXPECT_EQ(result.Code, 0) << result.Err;
    std::string expected;
    for (const std::string& warning : c.warnings) expected += "sfxpack: warning: " + warning + "\n";
    // Err must equal the warnings exactly, so an empty list also shows that nothing else was
    // printed.
    EXPECT_EQ(result.Err, expected);
  }
  const Result nothing = Sfxpack({"diff", dir.File("v1"), dir.File("v1"), "-o", dir.File("d.manifest")});
  EXPECT_EQ(nothing.Code, 0);
  // diff of a folder against itself gives its own reason for an update with no items.
  EXPECT_EQ(nothing.Err, "sfxpack: warning: " + dir.File("d.manifest") + ": the update has no items: the two folders hold the same files\n");
}

TEST(SfxpackCommandLine, DiffOntoAnExistingManifestKeepsItsSettingsAndComments) {
  Folder dir;
  dir.Write("v1/app.txt", "one");
  dir.Write("v2/app.txt", "two");
  dir.Write("v2/new.txt", "new");
  const std::string m = dir.File("update.manifest");
  // Comments inside and before [update] must survive a diff word for word.
  const std::string settings =
      "# Our update: ask Anna before changing the captions.\n"
      "[update]\n"
      "language = en\n"
      "product = Editor 2.0\n"
      "# the old folder name, for customers of 1.x\n"
      "destination = $SETDIR$\\Editor\\\n"
      "caption = Editor 2.0 Update\n";
  // The hand-written item is not in the expected result: diff keeps what precedes the items and
  // writes its own items after it.
  const std::string existing = settings + "\n# an item written by hand\n[item]\nname = gone.txt\naction = delete\n";
  // Hex SHA-256 of a text, as the manifest's hash keys show it.
  auto hash = [](std::string_view text) {
    return HexText(Sha256({reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
  };
  // new.txt has no source-hash, since there is no old version to check against.
  const std::string items = "\n# Stored sizes: compressed file 3, byte patch over 3, delta over 3 bytes.\n"
                            "[item]\nname = app.txt\naction = replace\ndata = v2/app.txt\n"
                            "source-hash = " + hash("one") + "\nresult-hash = " + hash("two") + "\ncompress = lzma\n"
                            "\n[item]\nname = new.txt\naction = replace\ndata = v2/new.txt\n"
                            "result-hash = " + hash("new") + "\ncompress = lzma\n";
  // A manifest saved in UTF-16 is written back in UTF-8, as diff writes every manifest.
  const std::string mark = "\xEF\xBB\xBF";
  // Index just past the first line. The byte order mark case drops that comment line, so the mark
  // sits right before [update] and must be kept in front of it.
  const std::size_t second_line = settings.find('\n') + 1;
  const struct {
    const char* encoding;
    std::string bytes;
    std::string kept;
  } cases[] = {
      {"UTF-8", existing, settings},
      {"UTF-16", Utf16Bytes(existing, false), settings},
      {"UTF-16, big-endian", Utf16Bytes(existing, true), settings},
      {"UTF-8 with a byte order mark before [update]", mark + existing.substr(second_line), mark + settings.substr(second_line)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding);
    dir.Write("update.manifest", c.bytes);
    const Result kept = Sfxpack({"diff", dir.File("v1"), dir.File("v2"), "-o", m});
    ASSERT_EQ(kept.Code, 0) << kept.Err;
    // The message says the settings were kept rather than asking for them to be checked.
    EXPECT_EQ(kept.Out, "Wrote " + m + ": 2 items, its [update] settings kept. Run sfxpack build.\n");
    EXPECT_EQ(Read(m), c.kept + items);
  }

  // A file that is no manifest is not written over without --force.
  const std::string notes = dir.Write("notes.txt", "my notes\n");
  const Result refused = Sfxpack({"diff", dir.File("v1"), dir.File("v2"), "-o", notes});
  EXPECT_EQ(refused.Code, 1);
  EXPECT_EQ(refused.Err,
            "sfxpack: " + notes + " exists and is no manifest (it has no [update] section): --force writes over it\n");
  // The refused file is left byte for byte as it was.
  EXPECT_EQ(Read(notes), "my notes\n");

  const Result fresh = Sfxpack({"diff", dir.File("v1"), dir.File("v2"), "-o", m, "--force"});
  ASSERT_EQ(fresh.Code, 0) << fresh.Err;
  EXPECT_EQ(fresh.Err, "");
  const std::string written = Read(m);
  EXPECT_EQ(written.find("Editor"), std::string::npos);
  // With --force the old settings are gone, and the product is taken from the new folder's name,
  // v2.
  EXPECT_NE(written.find("\nproduct = v2\n"), std::string::npos);
  EXPECT_NE(written.find("name = new.txt\n"), std::string::npos);
  // A fresh manifest asks for all-or-nothing runs; a vendor's "no" outlives the next diff.
  const std::size_t asked = written.find("\nall-or-nothing = yes\n");
  ASSERT_NE(asked, std::string::npos) << written;
  // The all-or-nothing line must sit among the settings, before the first item, so that a later
  // diff keeps it with them.
  EXPECT_LT(asked, written.find("[item]"));
  dir.Write("update.manifest", written.substr(0, asked) + "\nall-or-nothing = no\n" +
                                   written.substr(asked + std::string_view("\nall-or-nothing = yes\n").size()));
  ASSERT_EQ(Sfxpack({"diff", dir.File("v1"), dir.File("v2"), "-o", m}).Code, 0);
  // The vendor's "no" is kept as a setting, and no "yes" is added back.
  EXPECT_NE(Read(m).find("\nall-or-nothing = no\n"), std::string::npos) << Read(m);
  EXPECT_EQ(Read(m).find("all-or-nothing = yes"), std::string::npos) << Read(m);
}

// A fresh manifest builds as diff wrote it: its language is the one that the file names (which
// the installer carries in its code page where they fit it) and the product's name, the new
// folder's, need; the caption and the button speak that language and reach the installer in its
// code page.
TEST(SfxpackCommandLine, DiffFillsInTheShownTextsInTheLanguageTheNamesNeed) {
#ifdef _WIN32
  // The reason for the skip is given in the skip message.
  GTEST_SKIP() << "this test program reads paths in Windows' ANSI code page; sfxpack.exe reads them in UTF-8, "
                  "its code page by its manifest";
#endif
  Folder dir;
  const std::string stub = dir.Write("stub.exe", TestStub());
  dir.Write("v1/readme.txt", "1");
  const struct {
    const char* why;
    std::string folder, file;  // the new version's folder, and a file only it has
    std::string language, product, caption, button;
  } cases[] = {
      {"ASCII names", "v2", "help.txt", "en", "v2", "v2 Update", "Update"},
      {"a Cyrillic file name", "v2", "справка.txt", "ru", "v2", "Обновление «v2»", "Обновить"},
      {"a Cyrillic product", "Редактор 2", "help.txt", "ru", "Редактор 2", "Обновление «Редактор 2»", "Обновить"},
      {"a Western product", "Café 2", "help.txt", "en", "Café 2", "Café 2 Update", "Update"},
      {"a product that fits no code page with the names", "Café 3", "справка.txt", "ru", "Product",
       "Обновление «Product»", "Обновить"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    dir.Write(c.folder + "/readme.txt", "2");
    dir.Write(c.folder + "/" + c.file, "help");
    // The first two cases share the folder v2, so files from the earlier case stay in it and the
    // manifest already exists; --force lets diff write over it.
    const std::string m = dir.File(c.folder + ".manifest");
    const Result diff = Sfxpack({"diff", dir.File("v1"), dir.File(c.folder), "-o", m, "--force"});
    ASSERT_EQ(diff.Code, 0) << diff.Err;
    EXPECT_EQ(diff.Err, "");
    const std::string text = Read(m);
    // The whole settings block is matched at once, so the order of the keys and their comments is
    // fixed too.
    EXPECT_NE(text.find("\nlanguage = " + c.language + "\n# The product's name, shown on the setup page: change it to "
                        "yours.\nproduct = " + c.product + "\ndestination =\n# The caption of the installer's window: "
                        "change it to yours.\ncaption = " + c.caption + "\n# The text of the button that starts the "
                        "update: change it to yours.\nbutton = " + c.button + "\n"),
              std::string::npos)
        << text;
    const Result build = Sfxpack({"build", m, "-o", dir.File("setup.exe"), "--stub", stub});
    ASSERT_EQ(build.Code, 0) << build.Err;
    const Result shown = Sfxpack({"inspect", dir.File("setup.exe")});
    // inspect pads each label to a fixed width before its value.
    EXPECT_NE(shown.Out.find("Product      " + c.product + "\n"), std::string::npos) << shown.Out;
    EXPECT_NE(shown.Out.find("Caption      " + c.caption + "\nButton       " + c.button + "\nLanguage     " +
                             c.language),
              std::string::npos)
        << shown.Out;
  }

  // Names that no one code page holds travel as UTF-8, in the language of the product's name:
  // nothing to warn of, and the manifest builds as it is.
  for (const auto& [folder, language] : {std::pair{"v3", "en"}, std::pair{"Редактор 3", "ru"}}) {
    SCOPED_TRACE(folder);
    dir.Write(std::string(folder) + "/справка.txt", "help");
    dir.Write(std::string(folder) + "/\xC3\x9F.txt", "sharp s");  // "ß.txt" beside a Cyrillic name
    const std::string m = dir.File("mixed.manifest");
    const Result mixed = Sfxpack({"diff", dir.File("v1"), dir.File(folder), "-o", m, "--force"});
    ASSERT_EQ(mixed.Code, 0) << mixed.Err;
    EXPECT_EQ(mixed.Err, "");
    EXPECT_NE(Read(m).find("\nlanguage = " + std::string(language) + "\n"), std::string::npos) << Read(m);
    EXPECT_NE(Read(m).find("\nproduct = " + std::string(folder) + "\n"), std::string::npos) << Read(m);
    const Result build = Sfxpack({"build", m, "-o", dir.File("setup.exe"), "--stub", stub});
    ASSERT_EQ(build.Code, 0) << build.Err;
    const Result shown = Sfxpack({"inspect", dir.File("setup.exe")});
    // With names from two scripts, the package keeps them in UTF-8, and inspect shows both names
    // unchanged.
    EXPECT_NE(shown.Out.find("Names        in UTF-8\n"), std::string::npos) << shown.Out;
    EXPECT_NE(shown.Out.find(" справка.txt "), std::string::npos) << shown.Out;
    EXPECT_NE(shown.Out.find(" \xC3\x9F.txt "), std::string::npos) << shown.Out;
  }
}

#ifdef SFX_BINARY_DIR
// Decodes std::system's status with the POSIX macros. It gives the command's exit code, or -1 if
// the shell did not exit normally, such as when it was killed by a signal.
int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// cmake --install puts sfxpack and the stub side by side: build then needs no --stub.
TEST(SfxpackCommandLine, InstalledSfxpackFindsTheStubBesideItself) {
  Folder dir;
  const std::string stub = dir.Write("stand-in-stub.exe", TestStub());
  const std::string prefix = dir.File("prefix");
  // SFX_INSTALL_STUB tells the install which stub file to copy; its log is shown if the install
  // fails.
  ASSERT_EQ(Shell("SFX_INSTALL_STUB='" + stub + "' '" SFX_CMAKE "' --install '" SFX_BINARY_DIR "' --prefix '" + prefix +
                "' > '" + dir.File("install.log") + "' 2>&1"),
            0)
      << Read(dir.File("install.log"));
  // The stub is installed as bin/sfxpatch.exe with the same bytes as the file given.
  EXPECT_EQ(Read(prefix + "/bin/sfxpatch.exe"), Read(stub));
  EXPECT_TRUE(fs::exists(prefix + "/share/doc/sfxpatch/manifest.md"));
  dir.Write("m.manifest", Settings() + "[item]\nname = a\naction = delete\n");
  // build is run with no --stub, so it must find the stub beside the installed sfxpack.
  ASSERT_EQ(Shell("'" + prefix + "/bin/sfxpack' build '" + dir.File("m.manifest") + "' -o '" + dir.File("setup.exe") +
                "' > /dev/null 2>&1"),
            0);
  const std::vector<uint8_t> installer = ReadWholeFile(dir.File("setup.exe"));
  // PackageIn returning without a throw shows that the written installer carries a package.
  EXPECT_NO_THROW(PackageIn(installer));

  // Without a stub, nothing is installed and the message says what to do.
  const std::string empty = dir.File("empty-prefix");
  // A stub path that does not exist must make the install fail.
  EXPECT_NE(Shell("SFX_INSTALL_STUB=/nowhere/sfxpatch.exe '" SFX_CMAKE "' --install '" SFX_BINARY_DIR "' --prefix '" +
                empty + "' > '" + dir.File("install.log") + "' 2>&1"),
            0);
  EXPECT_NE(Read(dir.File("install.log")).find("No installer stub at /nowhere/sfxpatch.exe"), std::string::npos);
  // The failed install leaves no sfxpack behind in the prefix.
  EXPECT_FALSE(fs::exists(empty + "/bin/sfxpack"));
}
#endif

}  // namespace
}  // namespace sfx
