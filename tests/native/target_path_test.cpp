#include <gtest/gtest.h>

#include "base/error.h"
#include "engine/target_path.h"

namespace sfx {
namespace {

PathLookups FixedLookups() {
  return {.SystemDirectory = [] { return std::string("W:\\Windows\\System32"); },
          .ProgramFolder = [] { return std::string("D:\\Dist\\"); }};
}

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
};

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
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveTargetPath(c.destination, c.path, c.origin, FixedLookups()), c.resolved)
        << "[" << c.destination << "] [" << c.path << "] [" << c.origin << "]";
  }
}

struct ContainCase {
  const char* why;
  std::string destination;
  std::string path;
  std::string origin;
  bool inside;
};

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
  for (const auto& c : cases) {
    std::string resolved = ResolveTargetPath(c.destination, c.path, c.origin, FixedLookups());
    if (c.inside) {
      EXPECT_EQ(ResolveContainedTargetPath(c.destination, c.path, c.origin, FixedLookups()), resolved) << c.why;
      continue;
    }
    try {
      ResolveContainedTargetPath(c.destination, c.path, c.origin, FixedLookups());
      ADD_FAILURE() << c.why << ": not refused";
    } catch (const Error& error) {
      EXPECT_EQ(error.Message(), "Target is outside the destination folder: " + resolved) << c.why;
    }
  }
}

}  // namespace
}  // namespace sfx
