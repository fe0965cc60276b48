// The manifest: what a good one gives, and one clear message, naming the line, for each kind
// of mistake.
#include <gtest/gtest.h>

#include "common/failure_message.h"
#include "common/utf16_bytes.h"

#include "authoring/manifest/manifest.h"
#include "base/cp1251.h"
#include "package/update_file.h"

namespace sfx {
namespace {

constexpr std::string_view kGood = R"(# A comment, then the settings.
[update]
language = ru
product = Редактор 2.0
destination = $PATH$\Редактор\
caption = Обновление
button = Обновить
document = guide
document-file = docs/guide.txt
picture = logo.bmp
author = ООО «Ромашка»
mail = mail@example.com
web = www.example.com

[item]
folder = bin/plugins
name = редактор.exe
action = resources
check-size = 0x1000
put = RCDATA CONFIG 1049 "data files/config.bin"
put = "RCDATA" 7 0 text-type.bin
put = 300 "42" 1033 quoted-number-name.bin
delete = ICON 1 1033

[item]
name = app.dll
action = bytes
from = old/app.dll
to = new/app.dll
check-size = from

[item]
name = readme.txt
action = replace
data = new/readme.txt

[item]
name = old.log
action = delete

[item]
name = readme.txt
action = run
)";

TEST(Manifest, AGoodManifestGivesEverySettingAndItem) {
  const Manifest m = ParseManifest(kGood, "good.manifest");
  EXPECT_EQ(m.CodePage, 1251u);
  EXPECT_EQ(m.Settings.Language, 0);
  EXPECT_EQ(m.Settings.ProjectName, "Редактор 2.0"_cp1251);
  EXPECT_EQ(m.Settings.DefaultDir, "$PATH$\\Редактор\\"_cp1251);
  EXPECT_EQ(m.Settings.FormCaption, "Обновление"_cp1251);
  EXPECT_EQ(m.Settings.ButtonCaption, "Обновить"_cp1251);
  EXPECT_EQ(m.Settings.DocumentType, 1);
  EXPECT_EQ(m.Settings.AutorName, "ООО «Ромашка»"_cp1251);
  EXPECT_EQ(m.Settings.AutorMail, "mail@example.com");
  EXPECT_EQ(m.Settings.AutorWWW, "www.example.com");
  ASSERT_TRUE(m.Document && m.Picture);
  EXPECT_EQ(m.Document->Path, "docs/guide.txt");
  EXPECT_EQ(m.Document->Line, 9);
  EXPECT_EQ(m.Picture->Path, "logo.bmp");

  ASSERT_EQ(m.Items.size(), 5u);
  const ManifestItem& resources = m.Items[0];
  EXPECT_EQ(resources.Folder, "bin\\plugins");
  EXPECT_EQ(resources.Name, "редактор.exe"_cp1251);
  EXPECT_EQ(resources.Action, ActionResourcePatch);
  EXPECT_EQ(resources.CheckSize, 0x1000);
  ASSERT_EQ(resources.Resources.size(), 4u);
  // A known type name is its number; a quoted word is always a text.
  EXPECT_EQ(resources.Resources[0].Type, ResourceKeySource(uint16_t{10}));
  EXPECT_EQ(resources.Resources[0].Name, ResourceKeySource(std::string("CONFIG")));
  EXPECT_EQ(resources.Resources[0].Language, 1049);
  EXPECT_EQ(resources.Resources[0].Data->Path, "data files/config.bin");
  EXPECT_EQ(resources.Resources[1].Type, ResourceKeySource(std::string("RCDATA")));
  EXPECT_EQ(resources.Resources[1].Name, ResourceKeySource(uint16_t{7}));
  EXPECT_EQ(resources.Resources[2].Type, ResourceKeySource(uint16_t{300}));
  EXPECT_EQ(resources.Resources[2].Name, ResourceKeySource(std::string("42")));
  EXPECT_EQ(resources.Resources[3].Type, ResourceKeySource(uint16_t{3}));
  EXPECT_FALSE(resources.Resources[3].Data);

  EXPECT_EQ(m.Items[1].Action, ActionBytePatch);
  EXPECT_TRUE(m.Items[1].CheckSizeOfFrom);
  EXPECT_FALSE(m.Items[1].CheckSize);
  EXPECT_EQ(m.Items[1].From->Path, "old/app.dll");
  EXPECT_EQ(m.Items[1].To->Line, 29);
  EXPECT_EQ(m.Items[1].Folder, "");
  EXPECT_EQ(m.Items[2].Action, ActionReplaceFile);
  EXPECT_EQ(m.Items[2].Data->Path, "new/readme.txt");
  EXPECT_EQ(m.Items[3].Action, ActionDeleteFile);
  EXPECT_EQ(m.Items[4].Action, ActionRunFile);
}

TEST(Manifest, EnglishTextsAreWesternAndLineEndsAndAMarkAreAllowed) {
  const Manifest m = ParseManifest("\xEF\xBB\xBF[update]\r\nlanguage = en\r\nproduct = Café\r\n", "m");
  EXPECT_EQ(m.CodePage, 1252u);
  EXPECT_EQ(m.Settings.Language, 1);
  EXPECT_EQ(m.Settings.ProjectName, "Caf\xE9");
  EXPECT_TRUE(m.Items.empty());
}

// Notepad saves "Unicode" as UTF-16 with a byte order mark: such a manifest reads as its UTF-8
// twin does, line numbers and characters beyond the first 65536 included.
TEST(Manifest, Utf16WithAByteOrderMarkReadsAsItsUtf8Twin) {
  const std::string twin = std::string(kGood) + "[item]\nname = b.txt\naction = delete\n";
  const std::string identity = "[update]\r\nlanguage = en\r\nproduct-version = 1.0\r\ncompany = Smile \xF0\x9F\x98\x80 Ltd\r\n";
  const Manifest expected = ParseManifest(twin, "m");
  for (const bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "big-endian" : "little-endian");
    const Manifest m = ParseManifest(Utf16Bytes(twin, big_endian), "m");
    EXPECT_EQ(m.Settings.ProjectName, expected.Settings.ProjectName);
    EXPECT_EQ(m.Settings.AutorName, expected.Settings.AutorName);
    EXPECT_EQ(m.Document->Line, expected.Document->Line);
    ASSERT_EQ(m.Items.size(), 6u);
    EXPECT_EQ(m.Items[0].Name, expected.Items[0].Name);
    EXPECT_EQ(m.Items[1].To->Line, expected.Items[1].To->Line);
    EXPECT_EQ(m.Items[5].Line, expected.Items[5].Line);
    EXPECT_EQ(ParseManifest(Utf16Bytes(identity, big_endian), "m").Identity.CompanyName, "Smile \xF0\x9F\x98\x80 Ltd");
  }
}

// Text that is not what it claims to be is refused, naming its encoding or the byte; a file in
// a Windows code page fails at its first letter beyond ASCII.
TEST(Manifest, TextInAnEncodingItCannotReadIsNamed) {
  const std::string le = Utf16Bytes("[update]\nlanguage = en\n", false);
  const std::string be = Utf16Bytes("[update]\nlanguage = en\n", true);
  const struct {
    std::string bytes;
    const char* message;
  } cases[] = {
      {le + "p", "m: the manifest is UTF-16 (little-endian) text of an odd number of bytes: its end is cut off"},
      {be + "\xD8\x3D" + be.substr(2), "m:3: the manifest is UTF-16 (big-endian) text with an unpaired surrogate (0xD83D): it is damaged"},
      {le + "\x3D\xD8", "m:3: the manifest is UTF-16 (little-endian) text with an unpaired surrogate (0xD83D): it is damaged"},
      {le + std::string("\0\xDC", 2), "m:3: the manifest is UTF-16 (little-endian) text with an unpaired surrogate (0xDC00): it is damaged"},
      {le + std::string("\0\0", 2), "m:3: the manifest is UTF-16 (little-endian) text with a zero character"},
      {std::string("\xFF\xFE\0\0[\0\0\0", 8), "m: the manifest is UTF-32 text: save it as UTF-8 (or as UTF-16)"},
      {std::string("\0\0\xFE\xFF\0\0\0[", 8), "m: the manifest is UTF-32 text: save it as UTF-8 (or as UTF-16)"},
      {le.substr(2), "m:1: a zero byte: the manifest looks like UTF-16 text without a byte order mark; save it as UTF-8"},
      {"[update]\nlanguage = en\nproduct = Caf\xE9\n",
       "m:3: \"product\": the byte 0xE9 is not UTF-8: save the manifest as UTF-8 (or as UTF-16)"},
      {"[update]\nlanguage = ru\n[item]\nname = \xD0\xE5\xE4.exe\naction = delete\n",
       "m:4: \"name\": the byte 0xD0 is not UTF-8: save the manifest as UTF-8 (or as UTF-16)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FailureMessage([&] { ParseManifest(c.bytes, "m"); }), c.message) << c.message;
  }
}

TEST(Manifest, EachMistakeGivesOneMessageNamingItsLine) {
  const std::string head = "[update]\nlanguage = en\n";
  const std::string item = head + "[item]\nname = a.bin\n";
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"language = en\n", "m:1: the key \"language\" stands before any section"},
      {"[update]\n", "m:1: [update] has no \"language\" (ru or en)"},
      {"[item]\nname = x\naction = delete\n", "m: the section [update] is missing"},
      {head + "[update]\n", "m:3: the section [update] is given twice"},
      {head + "[items]\n", "m:3: unknown section [items] (the sections are [update] and [item])"},
      {head + "[item\n", "m:3: a section header must end with ']'"},
      {head + "product\n", "m:3: expected \"key = value\""},
      {head + "= x\n", "m:3: a key is missing before '='"},
      {head + "produkt = x\n", "m:3: unknown key \"produkt\" in [update]"},
      {head + "product = a\nproduct = b\n", "m:4: the key \"product\" is given twice"},
      {"[update]\nlanguage = de\n", "m:2: unknown language \"de\" (ru or en)"},
      {head + "product = Łódź\n", "m:3: \"product\": the character \"Ł\" (U+0141) does not fit code page 1252"},
      {"[update]\nlanguage = ru\nauthor = Café\n", "m:3: \"author\": the character \"é\" (U+00E9) does not fit code page 1251"},
      {head + "document = eula\ndocument-file = e.txt\n", "m:3: unknown document type \"eula\" (license or guide)"},
      {head + "document = license\n", "m:3: \"document\" is given without \"document-file\""},
      {head + "document-file = e.txt\n", "m:3: \"document-file\" is given without \"document\" (license or guide)"},
      {head + "picture =\n", "m:3: \"picture\" names no file"},
      {head + "[item]\naction = delete\n", "m:3: [item] has no \"name\""},
      {item, "m:3: [item] has no \"action\" (resources, bytes, replace, delete, run or delta)"},
      {head + "[item]\nname = bin\\a.exe\n", "m:4: \"name\" is a file name, not a path: its folder goes into \"folder\""},
      {head + "[item]\nfolder = bin/../..\nname = a.exe\n",
       "m:4: the item reaches outside the destination folder (a macro, \"..\" above it, a drive or a network path), "
       "which the installer refuses"},
      {head + "[item]\nfolder = $PATH$\\x\nname = a.exe\n",
       "m:4: the item reaches outside the destination folder (a macro, \"..\" above it, a drive or a network path), "
       "which the installer refuses"},
      {head + "[item]\nname = C:a.exe\n",
       "m:4: the item reaches outside the destination folder (a macro, \"..\" above it, a drive or a network path), "
       "which the installer refuses"},
      {item + "action = delete\nsize = 4\n", "m:6: unknown key \"size\" in [item]"},
      {item + "action = patch\n", "m:5: unknown action \"patch\" (resources, bytes, replace, delete, run or delta)"},
      {item + "action = delete\ndata = x\n", "m:6: \"data\" does not belong to a delete item"},
      {item + "action = replace\nfrom = x\ndata = y\n", "m:6: \"from\" does not belong to a replace item"},
      {item + "action = bytes\nfrom = x\n", "m:3: a bytes item needs \"to\""},
      {item + "action = replace\n", "m:3: a replace item needs \"data\""},
      {item + "action = resources\n", "m:3: a resources item needs at least one \"put\" or \"delete\""},
      {item + "action = delete\ncheck-size = 12x\n", "m:6: bad size \"12x\": a number from 0 to 2147483647 is expected"},
      {item + "action = delete\ncheck-size = -1\n", "m:6: bad size \"-1\": a number from 0 to 2147483647 is expected"},
      {item + "action = delete\ncheck-size = 2147483648\n",
       "m:6: bad size \"2147483648\": a number from 0 to 2147483647 is expected"},
      {item + "action = delete\ncheck-size = from\n", "m:6: \"check-size = from\" needs a bytes item"},
      {item + "action = resources\nput = RCDATA X 1033\n", "m:6: \"put\" takes a type, a name, a language and a data file"},
      {item + "action = resources\ndelete = RCDATA X\n", "m:6: \"delete\" takes a type, a name and a language"},
      {item + "action = resources\ndelete = 0 X 1033\n",
       "m:6: bad resource type \"0\": a number from 1 to 65535 is expected"},
      {item + "action = resources\ndelete = RCDATA 70000 1033\n",
       "m:6: bad resource name \"70000\": a number from 1 to 65535 is expected"},
      {item + "action = resources\ndelete = RCDATA X 0x10000\n",
       "m:6: bad language \"0x10000\": a number from 0 to 65535 is expected"},
      {item + "action = resources\ndelete = RCDATA \"\" 0\n", "m:6: an empty resource name"},
      {item + "action = resources\ndelete = RCDATA \"X 0\n", "m:6: a quoted word has no closing '\"'"},
      {item + "action = resources\ndelete = RCDATA Ж 0\n",
       "m:6: resource name \"Ж\": the character \"Ж\" (U+0416) does not fit code page 1252"},      {item + "action = replace\ndata = x\ncompress = zip\n", "m:7: unknown \"compress\" value \"zip\" (lzma or none)"},
      {item + "action = delete\ncompress = lzma\n", "m:6: \"compress\" does not belong to a delete item"},
      {item + "action = delta\nfrom = x\n", "m:3: a delta item needs \"to\""},
      {item + "action = delta\nfrom = x\nto = y\nmethod = bsdiff\n", "m:8: unknown \"method\" \"bsdiff\" (lzma, copy-add, lzma-stored or lzma-inflated)"},
      {item + "action = delta\nfrom = x\nto = y\ncompress = lzma\n", "m:8: \"compress\" does not belong to a delta item"},
      {item + "action = replace\ndata = x\nmethod = lzma\n", "m:7: \"method\" does not belong to a replace item"},
      {item + "action = delete\nresult-hash = " + std::string(64, 'a') + "\n",
       "m:6: \"result-hash\" does not belong to a delete item"},
      {item + "action = delete\nsource-hash = " + std::string(63, 'a') + "\n",
       "m:6: bad \"source-hash\": a SHA-256 hash of 64 hexadecimal digits is expected"},
      {item + "action = replace\ndata = x\nresult-hash = " + std::string(63, 'a') + "g\n",
       "m:7: bad \"result-hash\": a SHA-256 hash of 64 hexadecimal digits is expected"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FailureMessage([&] { ParseManifest(c.text, "m"); }), c.message) << c.text;
  }
}

// A block is a run of delta items that name it; the installer reads all their old versions,
// then writes all the new ones, so nothing may stand between them.
TEST(Manifest, BlocksAreRunsOfDeltaItemsThatNameThem) {
  const auto delta = [](const std::string& name, const std::string& keys) {
    return "[item]\nname = " + name + "\naction = delta\nfrom = old/" + name + "\nto = new/" + name + "\n" + keys;
  };
  const std::string head = "[update]\nlanguage = en\n";
  const Manifest m = ParseManifest(head + delta("a", "block = core\n") + delta("b", "block = core\n") + delta("c", "") +
                                       delta("d", "block = tools\n"),
                                   "m");
  ASSERT_EQ(m.Items.size(), 4u);
  EXPECT_EQ(m.Items[0].Block, "core");
  EXPECT_EQ(m.Items[0].BlockLine, 8);
  EXPECT_EQ(m.Items[1].Block, "core");
  EXPECT_EQ(m.Items[2].Block, "");
  EXPECT_EQ(m.Items[3].Block, "tools");

  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {delta("a", "block = core\n") + delta("b", "") + delta("c", "block = core\n"),
       "m:19: block \"core\" is split: its items must follow one another, but other items stand between this one and "
       "its item at line 3"},
      {delta("a", "block = core\n") + delta("b", "block = tools\n") + delta("c", "block = core\n"),
       "m:20: block \"core\" is split: its items must follow one another, but other items stand between this one and "
       "its item at line 3"},
      {delta("a", "block =\n"), "m:8: \"block\" names no block"},
      {delta("a", "method = lzma\nblock = core\n"), "m:9: \"method\" does not go with \"block\": a block's files are coded together"},
      {delta("a", "block = core\nmethod = lzma\n"), "m:9: \"method\" does not go with \"block\": a block's files are coded together"},
      {"[item]\nname = a\naction = replace\ndata = a\nblock = core\n", "m:7: \"block\" does not belong to a replace item"},
  };
  for (const auto& c : cases) EXPECT_EQ(FailureMessage([&] { ParseManifest(head + c.text, "m"); }), c.message) << c.text;
}

TEST(Manifest, AllOrNothingIsYesOrNo) {
  const struct {
    std::string keys;
    uint8_t all_or_nothing;
    const char* message;
  } cases[] = {
      {"", 0, nullptr},
      {"all-or-nothing = yes\n", 1, nullptr},
      {"all-or-nothing = no\n", 0, nullptr},
      {"all-or-nothing = Yes\n", 0, "m:3: unknown \"all-or-nothing\" value \"Yes\" (yes or no)"},
      {"all-or-nothing = 1\n", 0, "m:3: unknown \"all-or-nothing\" value \"1\" (yes or no)"},
      {"all-or-nothing =\n", 0, "m:3: unknown \"all-or-nothing\" value \"\" (yes or no)"},
  };
  for (const auto& c : cases) {
    const std::string text = "[update]\nlanguage = en\n" + c.keys;
    if (c.message == nullptr) {
      EXPECT_EQ(ParseManifest(text, "m").Settings.AllOrNothing, c.all_or_nothing) << c.keys;
    } else {
      EXPECT_EQ(FailureMessage([&] { ParseManifest(text, "m"); }), c.message) << c.keys;
    }
  }
}

TEST(Manifest, WebLabelTakesATextAndAnAddressOrIsHidden) {
  const struct {
    std::string keys;
    std::string label, address;
    uint8_t hidden;
  } cases[] = {
      {"", "", "", 0},
      {"web-label = Поддержка\nweb-address = https://example.com/a?b=1#c\n", std::string("Поддержка"_cp1251),
       "https://example.com/a?b=1#c", 0},
      {"web-address = mailto:help@example.com\n", "", "mailto:help@example.com", 0},
      {"web-label = none\n", "", "", 1},
  };
  for (const auto& c : cases) {
    const Manifest m = ParseManifest("[update]\nlanguage = ru\n" + c.keys, "m");
    EXPECT_EQ(m.Settings.WebLabel, c.label) << c.keys;
    EXPECT_EQ(m.Settings.WebAddress, c.address) << c.keys;
    EXPECT_EQ(m.Settings.WebLabelHidden, c.hidden) << c.keys;
  }
}

TEST(Manifest, WebAddressesTheShellWouldRunAsProgramsOrFilesAreRefused) {
  const std::string head = "[update]\nlanguage = en\n";
  const std::string expected =
      "\": an http:// or https:// address with a host, or a mailto: address, is expected (printable ASCII without "
      "blanks, quotes or backslashes; percent-encode other characters)";
  const std::vector<std::string> addresses = {
      "file:///C:/Windows/System32/calc.exe", "C:\\Windows\\notepad.exe", "calc.exe", "\\\\server\\share\\x.exe",
      "ftp://example.com/", "javascript:alert(1)", "http://", "https:///etc/passwd", "mailto:", "www.example.com",
      "https://example.com/a\"b", "https://example.com/Caf\xC3\xA9", "https://example.com/a|calc",
      "https://example.com/" + std::string(2048, 'a')};
  for (const std::string& address : addresses) {
    EXPECT_EQ(FailureMessage([&] { ParseManifest(head + "web-address = " + address + "\n", "m"); }),
              "m:3: bad \"web-address\" \"" + address + expected)
        << address;
  }
  const struct {
    std::string keys;
    const char* message;
  } cases[] = {
      {"web-label =\n", "m:3: \"web-label\" is empty: give the label's text, or none to hide the label"},
      {"web-label = Our site\n", "m:3: \"web-label\" needs \"web-address\", the address it opens"},
      {"web-label = none\nweb-address = https://example.com\n",
       "m:4: \"web-address\" is given with \"web-label = none\", which hides the label"},
      {"web-label = Ünser\nweb-address = https://example.com\n", nullptr},
  };
  for (const auto& c : cases) {
    if (c.message == nullptr) {
      EXPECT_NO_THROW(ParseManifest(head + c.keys, "m")) << c.keys;
    } else {
      EXPECT_EQ(FailureMessage([&] { ParseManifest(head + c.keys, "m"); }), c.message) << c.keys;
    }
  }
}

}  // namespace
}  // namespace sfx
