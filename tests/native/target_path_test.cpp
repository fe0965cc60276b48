/*
 * Tests for expanding path macros and resolving where an update item lands, run against folder
 * lookups whose answers are fixed or counted. ExpandPathMacros replaces one macro, and only one
 * standing at the very start of the text, with a folder that it asks the lookups for at that
 * moment. ResolveTargetPath joins the destination, the item's folder text and its name, expanding
 * that folder text first. ResolveContainedTargetPath returns the same string, or throws an Error
 * that names it when the target would leave the destination. Each table-driven check prints its
 * inputs, so a failing row can be told apart.
 */
#include <gtest/gtest.h>

#include <span>

#include "base/error.h"
#include "base/utf8_text.h"
#include "engine/target_path.h"

namespace sfx {
namespace {

// The system directory has no trailing backslash and the program folder has one. The cases below
// show that $DRIVE$ and $SETDIR$ take only the drive "W:" from the system directory, while $PATH$
// with its own backslash becomes the whole program folder.
PathLookups FixedLookups() {
  return {.SystemDirectory = [] { return std::wstring(L"W:\\Windows\\System32"); },
          .ProgramFolder = [] { return std::wstring(L"D:\\Dist\\"); }};
}

// One row: the raw text and the string ExpandPathMacros must return for it under FixedLookups.
struct ExpandCase {
  std::wstring text;
  std::wstring expanded;
};

TEST(ExpandPathMacros, ReplacesOneMacroAtTheVeryStart) {
  // Example: "$SETDIR$\App" becomes "W:" from the system directory, then "\Program Files", then
  // the rest "\App". Any text that does not open with a whole macro followed by a backslash is
  // returned unchanged, and so is the empty string.
  const ExpandCase cases[] = {
      {L"$DRIVE$\\Data", L"W:\\Data"},
      {L"$drive$\\Data", L"W:\\Data"},  // letters compared without case
      {L"$SETDIR$\\App", L"W:\\Program Files\\App"},
      {L"$SetDir$\\", L"W:\\Program Files\\"},
      {L"$PATH$\\", L"D:\\Dist\\"},
      {L"$PATH$\\Sub\\", L"D:\\Dist\\Sub\\"},
      {L"$PATH$", L"$PATH$"},              // the macro needs its backslash
      {L"$PATH$/x", L"$PATH$/x"},          // and only a backslash
      {L" $PATH$\\", L" $PATH$\\"},        // not at the very start
      {L"Sub\\$PATH$\\", L"Sub\\$PATH$\\"},
      {L"$DRIVE$\\$PATH$\\", L"W:\\$PATH$\\"},  // one replacement only
      {L"$DRIV$\\", L"$DRIV$\\"},
      {L"", L""},
  };
  // Utf8 turns the wide input into narrow text so that gtest can print which row failed.
  for (const auto& c : cases) EXPECT_EQ(ExpandPathMacros(c.text, FixedLookups()), c.expanded) << Utf8(c.text);
}

// The lookups are not cached. Text without a macro calls neither of them, and each expansion calls
// the lookup it needs once more, so the same text can expand differently from call to call.
TEST(ExpandPathMacros, AsksForTheFoldersAtEveryExpansion) {
  int system_calls = 0;
  int program_calls = 0;
  PathLookups counting{
      .SystemDirectory = [&] { return std::wstring(++system_calls == 1 ? L"C:\\Windows\\System32" : L"E:\\"); },
      .ProgramFolder = [&] { return std::wstring(++program_calls == 1 ? L"C:\\One\\" : L"C:\\Two\\"); }};
  EXPECT_EQ(ExpandPathMacros(L"Plain", counting), L"Plain");
  EXPECT_EQ(system_calls + program_calls, 0);
  // First system call: the drive is taken from "C:\Windows\System32", so the result is "C:\x".
  EXPECT_EQ(ExpandPathMacros(L"$DRIVE$\\x", counting), L"C:\\x");
  // Second system call answers "E:\"; only its drive "E:" is used before "\Program Files".
  EXPECT_EQ(ExpandPathMacros(L"$SETDIR$\\x", counting), L"E:\\Program Files\\x");
  EXPECT_EQ(ExpandPathMacros(L"$PATH$\\x", counting), L"C:\\One\\x");
  // The same input gives a different result because the program folder lookup is called again and
  // now answers with its second folder.
  EXPECT_EQ(ExpandPathMacros(L"$PATH$\\x", counting), L"C:\\Two\\x");
}

// The system directory lookup here is a bare drive; the expansion still gives exactly one
// backslash between drive and rest.
TEST(ExpandPathMacros, SystemDirectoryWithoutBackslashGetsOne) {
  PathLookups root{.SystemDirectory = [] { return std::wstring(L"Q:"); },
                   .ProgramFolder = [] { return std::wstring(); }};
  EXPECT_EQ(ExpandPathMacros(L"$DRIVE$\\a", root), L"Q:\\a");
}

// One row for ResolveTargetPath: the destination, the item's folder text, its name, and the full
// path expected.
struct ResolveCase {
  std::wstring destination;
  std::wstring path;
  std::wstring origin;
  std::wstring resolved;
};

// Runs every row against FixedLookups and prints all three inputs in brackets, so that blanks at
// either end show up.
void ExpectResolved(std::span<const ResolveCase> cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveTargetPath(c.destination, c.path, c.origin, FixedLookups()), c.resolved)
        << "[" << Utf8(c.destination) << "] [" << Utf8(c.path) << "] [" << Utf8(c.origin) << "]";
  }
}

TEST(ResolveTargetPath, BuildsFolderItemFolderAndName) {
  // The folder text is trimmed of blanks and tabs, and a backslash is removed at each end, so
  // "\Data\" and "Data" both give "...\App\Data\a.exe". The destination and the name are used
  // exactly as given, and ".." is not collapsed.
  const ResolveCase cases[] = {
      {L"D:\\Games\\App", L"", L"a.exe", L"D:\\Games\\App\\a.exe"},
      {L"D:\\Games\\App", L" \t ", L"a.exe", L"D:\\Games\\App\\a.exe"},
      {L"D:\\Games\\App", L"\\", L"a.exe", L"D:\\Games\\App\\a.exe"},
      {L"D:\\Games\\App", L"  \\ ", L"a.exe", L"D:\\Games\\App\\a.exe"},
      {L"D:\\Games\\App", L"Data", L"a.exe", L"D:\\Games\\App\\Data\\a.exe"},
      {L"D:\\Games\\App", L"\\Data\\", L"a.exe", L"D:\\Games\\App\\Data\\a.exe"},
      {L"D:\\Games\\App", L"\\ Data", L"a.exe", L"D:\\Games\\App\\Data\\a.exe"},  // trimmed again
      {L"D:\\Games\\App", L"\\\\", L"a.exe", L"D:\\Games\\App\\\\a.exe"},     // one backslash removed
      {L"D:\\Games\\App\\", L"Data", L"a.exe", L"D:\\Games\\App\\Data\\a.exe"},  // no second backslash
      {L"D:\\Games\\App", L"", L"  a.exe ", L"D:\\Games\\App\\  a.exe "},   // the name is kept as stored
      {L"", L"Data", L"a.exe", L"\\Data\\a.exe"},
      {L" D:\\App ", L"", L"a.exe", L" D:\\App \\a.exe"},                   // the destination is not trimmed
      {L"D:\\Games\\App", L"..\\x", L"a.exe", L"D:\\Games\\App\\..\\x\\a.exe"},  // nothing is collapsed
      // A macro is expanded and then put below the destination like any folder text.
      {L"D:\\Games\\App", L"$PATH$\\Sub", L"a.exe", L"D:\\Games\\App\\D:\\Dist\\Sub\\a.exe"},
      {L"D:\\Games\\App", L" $drive$\\x", L"a.exe", L"D:\\Games\\App\\W:\\x\\a.exe"},
  };
  ExpectResolved(cases);
}

// One containment row; why is printed when the row fails.
struct ContainCase {
  const char* why;
  std::wstring destination;
  std::wstring path;
  std::wstring origin;
  bool inside;
};

// Inside rows must give exactly what ResolveTargetPath gives. Outside rows must throw an Error
// whose message ends in that same resolved path, converted to UTF-8.
void ExpectContainment(std::span<const ContainCase> cases) {
  for (const auto& c : cases) {
    // A fresh set of lookups for each row, passed to both calls.
    PathLookups lookups = FixedLookups();
    std::wstring resolved = ResolveTargetPath(c.destination, c.path, c.origin, lookups);
    if (c.inside) {
      EXPECT_EQ(ResolveContainedTargetPath(c.destination, c.path, c.origin, lookups), resolved) << c.why;
      continue;
    }
    try {
      ResolveContainedTargetPath(c.destination, c.path, c.origin, lookups);
      // Reached only if no Error was thrown for a row that must be refused.
      ADD_FAILURE() << c.why << ": not refused";
    } catch (const Error& error) {
      EXPECT_EQ(error.Message(), "Target is outside the destination folder: " + Utf8(resolved)) << c.why;
    }
  }
}

TEST(ResolveContainedTargetPath, RefusesTargetsOutsideTheDestination) {
  // Refused: any ".." or "..." that climbs above the destination (a "." counts as no step down),
  // any macro even after blanks, a drive letter anywhere, a UNC root and a device path. Forward
  // slashes count as separators for climbing.
  const ContainCase cases[] = {
      {"plain", L"D:\\App", L"Data\\Sub", L"a.exe", true},
      {"odd double backslash stays inside", L"D:\\App", L"\\\\", L"a.exe", true},
      {"lone backslash", L"D:\\App", L"\\", L"a.exe", true},
      {"dot components", L"D:\\App", L".\\Data\\.", L"a.exe", true},
      {".. that stays inside", L"D:\\App", L"Data\\..\\Other", L"a.exe", true},
      {".. back to the destination itself", L"D:\\App", L"Data", L"..\\a.exe", true},
      {"three dots climb too, to be safe: inside here", L"D:\\App", L"Data", L"...\\a.exe", true},
      {"a name that merely starts with dots", L"D:\\App", L"..data", L"a.exe", true},
      {"blank before dots is a name", L"D:\\App", L"", L" ..", true},
      {"stream of a file inside", L"D:\\App", L"", L"a.exe:data", true},
      {"UNC destination", L"\\\\server\\share", L"Data", L"a.exe", true},
      {"empty destination, relative item", L"", L"Data", L"a.exe", true},

      {"Path with ..", L"D:\\App", L"..", L"a.exe", false},
      {". is no folder down: .. after it climbs", L"D:\\App", L".\\..", L"a.exe", false},
      {"Path climbs after descending", L"D:\\App", L"Data\\..\\..\\x", L"a.exe", false},
      {"forward slashes count", L"D:\\App", L"Data/../../x", L"a.exe", false},
      {"OriginName with ..", L"D:\\App", L"", L"..\\a.exe", false},
      {"OriginName climbs out of Path", L"D:\\App", L"Data", L"..\\..\\a.exe", false},
      {".. with trailing dots and blanks", L"D:\\App", L".. .", L"a.exe", false},
      {"three dots at the top", L"D:\\App", L"...", L"a.exe", false},
      {"macro $PATH$", L"D:\\App", L"$PATH$\\", L"a.exe", false},
      {"macro $DRIVE$ after blanks", L"D:\\App", L"  $DRIVE$\\Data", L"a.exe", false},
      {"macro $SETDIR$", L"D:\\App", L"$setdir$\\x", L"a.exe", false},
      {"drive in Path", L"D:\\App", L"C:\\Windows", L"a.exe", false},
      {"drive-relative Path", L"D:\\App", L"c:x", L"a.exe", false},
      {"drive in OriginName", L"D:\\App", L"", L"C:\\Windows\\a.exe", false},
      {"drive deeper down", L"D:\\App", L"Data\\C:", L"a.exe", false},
      {"UNC root in Path", L"D:\\App", L"\\\\\\server\\share", L"a.exe", false},
      {"UNC root in OriginName", L"D:\\App", L"", L"\\\\server\\share\\a.exe", false},
      {"device path in OriginName", L"D:\\App", L"", L"\\\\?\\C:\\a.exe", false},
      {"empty destination joined into a UNC root", L"", L"\\\\server\\share", L"a.exe", false},
  };
  ExpectContainment(cases);
}

// Inside, every path is UTF-16: a character whose code ends in 0x5C (as the second byte of a
// double-byte character does in the system's code page) is never a separator, so no name can
// climb further than its own ".." components say.
TEST(ResolveContainedTargetPath, ACharacterEndingIn5CIsNoSeparator) {
  // U+305C and U+FF3C are single UTF-16 units and are never taken as a backslash. In the first
  // row, "x\..\.." undoes the two folders and ends at the destination itself.
  const ContainCase cases[] = {
      {"ze (U+305C) and .. back to the destination", L"C:\\Games\\App", L"\u305C\\x\\..\\..", L"a.exe", true},
      {"one more .. climbs out", L"C:\\Games\\App", L"\u305C\\x\\..\\..\\..", L"a.exe", false},
      {"destination ending in ze", L"C:\\Games\\\u305C", L"", L"a.exe", true},
      {"full-width reverse solidus is a letter", L"C:\\App", L"\uFF3C..\uFF3C..", L"a.exe", true},
  };
  ExpectContainment(cases);
}

}  // namespace
}  // namespace sfx
