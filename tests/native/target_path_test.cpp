#include <gtest/gtest.h>

#include <span>

#include "base/error.h"
#include "common/known_lead_bytes.h"
#include "engine/target_path.h"

namespace sfx {
namespace {

PathLookups FixedLookups(unsigned code_page = 1252) {
  return {.SystemDirectory = [] { return std::string("W:\\Windows\\System32"); },
          .ProgramFolder = [] { return std::string("D:\\Dist\\"); },
          .CodePage = KnownLeadBytes(code_page)};
}

// Katakana "so" in code page 932: lead byte 0x83, second byte 0x5C.
const std::string kSo = "\x83\\";

struct ExpandCase {
  std::string text;
  std::string expanded;
};

TEST(ExpandPathMacros, ReplacesOneMacroAtTheVeryStart) {
  const ExpandCase cases[] = {
      {"$DRIVE$\\Data", "W:\\Data"},
      {"$drive$\\Data", "W:\\Data"},  // letters compared without case
      {"$SETDIR$\\App", "W:\\Program Files\\App"},
      {"$SetDir$\\", "W:\\Program Files\\"},
      {"$PATH$\\", "D:\\Dist\\"},
      {"$PATH$\\Sub\\", "D:\\Dist\\Sub\\"},
      {"$PATH$", "$PATH$"},              // the macro needs its backslash
      {"$PATH$/x", "$PATH$/x"},          // and only a backslash
      {" $PATH$\\", " $PATH$\\"},        // not at the very start
      {"Sub\\$PATH$\\", "Sub\\$PATH$\\"},
      {"$DRIVE$\\$PATH$\\", "W:\\$PATH$\\"},  // one replacement only
      {"$DRIV$\\", "$DRIV$\\"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandPathMacros(c.text, FixedLookups()), c.expanded) << c.text;
}

TEST(ExpandPathMacros, AsksForTheFoldersAtEveryExpansion) {
  int system_calls = 0;
  int program_calls = 0;
  PathLookups counting{
      .SystemDirectory = [&] { return std::string(++system_calls == 1 ? "C:\\Windows\\System32" : "E:\\"); },
      .ProgramFolder = [&] { return std::string(++program_calls == 1 ? "C:\\One\\" : "C:\\Two\\"); }};
  EXPECT_EQ(ExpandPathMacros("Plain", counting), "Plain");
  EXPECT_EQ(system_calls + program_calls, 0);
  EXPECT_EQ(ExpandPathMacros("$DRIVE$\\x", counting), "C:\\x");
  EXPECT_EQ(ExpandPathMacros("$SETDIR$\\x", counting), "E:\\Program Files\\x");
  EXPECT_EQ(ExpandPathMacros("$PATH$\\x", counting), "C:\\One\\x");
  EXPECT_EQ(ExpandPathMacros("$PATH$\\x", counting), "C:\\Two\\x");
}

TEST(ExpandPathMacros, SystemDirectoryWithoutBackslashGetsOne) {
  PathLookups root{.SystemDirectory = [] { return std::string("Q:"); },
                   .ProgramFolder = [] { return std::string(); }};
  EXPECT_EQ(ExpandPathMacros("$DRIVE$\\a", root), "Q:\\a");
}

struct ResolveCase {
  std::string destination;
  std::string path;
  std::string origin;
  std::string resolved;
  unsigned code_page = 1252;
};

void ExpectResolved(std::span<const ResolveCase> cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveTargetPath(c.destination, c.path, c.origin, FixedLookups(c.code_page)), c.resolved)
        << c.code_page << " [" << c.destination << "] [" << c.path << "] [" << c.origin << "]";
  }
}

TEST(ResolveTargetPath, BuildsFolderItemFolderAndName) {
  const ResolveCase cases[] = {
      {"D:\\Games\\App", "", "a.exe", "D:\\Games\\App\\a.exe"},
      {"D:\\Games\\App", " \t ", "a.exe", "D:\\Games\\App\\a.exe"},
      {"D:\\Games\\App", "\\", "a.exe", "D:\\Games\\App\\a.exe"},
      {"D:\\Games\\App", "  \\ ", "a.exe", "D:\\Games\\App\\a.exe"},
      {"D:\\Games\\App", "Data", "a.exe", "D:\\Games\\App\\Data\\a.exe"},
      {"D:\\Games\\App", "\\Data\\", "a.exe", "D:\\Games\\App\\Data\\a.exe"},
      {"D:\\Games\\App", "\\ Data", "a.exe", "D:\\Games\\App\\Data\\a.exe"},  // trimmed again
      {"D:\\Games\\App", "\\\\", "a.exe", "D:\\Games\\App\\\\a.exe"},     // one backslash removed
      {"D:\\Games\\App\\", "Data", "a.exe", "D:\\Games\\App\\Data\\a.exe"},  // no second backslash
      {"D:\\Games\\App", "", "  a.exe ", "D:\\Games\\App\\  a.exe "},   // the name is kept as stored
      {"", "Data", "a.exe", "\\Data\\a.exe"},
      {" D:\\App ", "", "a.exe", " D:\\App \\a.exe"},                   // the destination is not trimmed
      {"D:\\Games\\App", "..\\x", "a.exe", "D:\\Games\\App\\..\\x\\a.exe"},  // nothing is collapsed
      // A macro is expanded and then put below the destination like any folder text.
      {"D:\\Games\\App", "$PATH$\\Sub", "a.exe", "D:\\Games\\App\\D:\\Dist\\Sub\\a.exe"},
      {"D:\\Games\\App", " $drive$\\x", "a.exe", "D:\\Games\\App\\W:\\x\\a.exe"},
  };
  ExpectResolved(cases);
}

TEST(ResolveTargetPath, AFinalSecondByteIsNotTheFoldersBackslash) {
  const ResolveCase cases[] = {
      {"C:\\Games\\" + kSo, "", "a.exe", "C:\\Games\\" + kSo + "\\a.exe", 932},
      {"C:\\Games\\" + kSo + "\\", "", "a.exe", "C:\\Games\\" + kSo + "\\a.exe", 932},
      {"C:\\Games\\App", kSo, "a.exe", "C:\\Games\\App\\" + kSo + "\\a.exe", 932},
      {"C:\\Games\\App", "\\" + kSo + "\\", "a.exe", "C:\\Games\\App\\" + kSo + "\\a.exe", 932},
      // In a single-byte code page the same bytes end with a backslash.
      {"C:\\Games\\" + kSo, "", "a.exe", "C:\\Games\\" + kSo + "a.exe", 1252},
  };
  ExpectResolved(cases);
}

struct ContainCase {
  const char* why;
  std::string destination;
  std::string path;
  std::string origin;
  bool inside;
  unsigned code_page = 1252;
};

void ExpectContainment(std::span<const ContainCase> cases) {
  for (const auto& c : cases) {
    PathLookups lookups = FixedLookups(c.code_page);
    std::string resolved = ResolveTargetPath(c.destination, c.path, c.origin, lookups);
    if (c.inside) {
      EXPECT_EQ(ResolveContainedTargetPath(c.destination, c.path, c.origin, lookups), resolved) << c.why;
      continue;
    }
    try {
      ResolveContainedTargetPath(c.destination, c.path, c.origin, lookups);
      ADD_FAILURE() << c.why << ": not refused";
    } catch (const Error& error) {
      EXPECT_EQ(error.Message(), "Target is outside the destination folder: " + resolved) << c.why;
    }
  }
}

TEST(ResolveContainedTargetPath, RefusesTargetsOutsideTheDestination) {
  const ContainCase cases[] = {
      {"plain", "D:\\App", "Data\\Sub", "a.exe", true},
      {"odd double backslash stays inside", "D:\\App", "\\\\", "a.exe", true},
      {"lone backslash", "D:\\App", "\\", "a.exe", true},
      {"dot components", "D:\\App", ".\\Data\\.", "a.exe", true},
      {".. that stays inside", "D:\\App", "Data\\..\\Other", "a.exe", true},
      {".. back to the destination itself", "D:\\App", "Data", "..\\a.exe", true},
      {"three dots climb too, to be safe: inside here", "D:\\App", "Data", "...\\a.exe", true},
      {"a name that merely starts with dots", "D:\\App", "..data", "a.exe", true},
      {"blank before dots is a name", "D:\\App", "", " ..", true},
      {"stream of a file inside", "D:\\App", "", "a.exe:data", true},
      {"UNC destination", "\\\\server\\share", "Data", "a.exe", true},
      {"empty destination, relative item", "", "Data", "a.exe", true},

      {"Path with ..", "D:\\App", "..", "a.exe", false},
      {". is no folder down: .. after it climbs", "D:\\App", ".\\..", "a.exe", false},
      {"Path climbs after descending", "D:\\App", "Data\\..\\..\\x", "a.exe", false},
      {"forward slashes count", "D:\\App", "Data/../../x", "a.exe", false},
      {"OriginName with ..", "D:\\App", "", "..\\a.exe", false},
      {"OriginName climbs out of Path", "D:\\App", "Data", "..\\..\\a.exe", false},
      {".. with trailing dots and blanks", "D:\\App", ".. .", "a.exe", false},
      {"three dots at the top", "D:\\App", "...", "a.exe", false},
      {"macro $PATH$", "D:\\App", "$PATH$\\", "a.exe", false},
      {"macro $DRIVE$ after blanks", "D:\\App", "  $DRIVE$\\Data", "a.exe", false},
      {"macro $SETDIR$", "D:\\App", "$setdir$\\x", "a.exe", false},
      {"drive in Path", "D:\\App", "C:\\Windows", "a.exe", false},
      {"drive-relative Path", "D:\\App", "c:x", "a.exe", false},
      {"drive in OriginName", "D:\\App", "", "C:\\Windows\\a.exe", false},
      {"drive deeper down", "D:\\App", "Data\\C:", "a.exe", false},
      {"UNC root in Path", "D:\\App", "\\\\\\server\\share", "a.exe", false},
      {"UNC root in OriginName", "D:\\App", "", "\\\\server\\share\\a.exe", false},
      {"device path in OriginName", "D:\\App", "", "\\\\?\\C:\\a.exe", false},
      {"empty destination joined into a UNC root", "", "\\\\server\\share", "a.exe", false},
  };
  ExpectContainment(cases);
}

// In a double-byte code page a 0x5C after a lead byte belongs to that character: "\x95\\x" is
// one folder name, and each ".." after it climbs one more level than a byte scan counts.
TEST(ResolveContainedTargetPath, ReadsComponentsInTheSystemCodePage) {
  const ContainCase cases[] = {
      {"single-byte: 0x95 is a name of its own", "C:\\Games\\App", "\x95\\x\\..\\..", "evil.exe", true, 1252},
      {"932: climbs to the folder above", "C:\\Games\\App", "\x95\\x\\..\\..", "evil.exe", false, 932},
      {"932: each such character one more level", "C:\\Games\\App", "\x95\\\x95\\x\\..\\..\\..", "evil.exe", false,
       932},
      {"936", "C:\\Games\\App", "\x81\\x\\..\\..", "evil.exe", false, 936},
      {"949", "C:\\Games\\App", "\x81\\x\\..\\..", "evil.exe", false, 949},
      {"950", "C:\\Games\\App", "\x81\\x\\..\\..", "evil.exe", false, 950},
      {"932: a name in a subfolder", "C:\\Games\\App", kSo + "\\sub", "a.exe", true, 932},
      {"932: .. that stays inside", "C:\\Games\\App", kSo + "\\..\\sub", "a.exe", true, 932},
      {"932: destination ending in a character with 0x5C", "C:\\Games\\" + kSo, "", "a.exe", true, 932},
      // Its appended backslash becomes the second byte: the item's name continues "Games\\x83".
      {"932: destination ending in a lone lead byte", "C:\\Games\\\x83", "", "a.exe", false, 932},
  };
  ExpectContainment(cases);
}

}  // namespace
}  // namespace sfx
