/*
 * Checks the wide-string path helpers: trailing-backslash addition, folder extraction and
 * extension replacement, with each failing case printed as UTF-8.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/path_text.h"
#include "base/utf8_text.h"

namespace sfx {
namespace {

// Each case holds an input, its expected form with a trailing backslash, and its expected folder,
// which keeps its own trailing backslash.
struct PathTextCase {
  std::wstring text;
  std::wstring with_backslash;
  std::wstring folder;
};

TEST(PathText, OnlyABackslashIsASeparator) {
  // An empty text becomes a lone backslash and has an empty folder. A bare file name has an empty
  // folder, and a path that already ends in a backslash is its own folder.
  const PathTextCase cases[] = {
      {L"C:\\Games\\App", L"C:\\Games\\App\\", L"C:\\Games\\"},
      {L"C:\\Games\\App\\", L"C:\\Games\\App\\", L"C:\\Games\\App\\"},
      {L"", L"\\", L""},
      {L"a.exe", L"a.exe\\", L""},
      // Characters whose code ends in 0x5C, or that look like a backslash, are letters.
      {L"C:\\Games\\\u305C", L"C:\\Games\\\u305C\\", L"C:\\Games\\"},
      {L"C:\\Games\\\uFF3C", L"C:\\Games\\\uFF3C\\", L"C:\\Games\\"},
      {L"C:\\\u0423\u0447\u0451\u0442\\", L"C:\\\u0423\u0447\u0451\u0442\\", L"C:\\\u0423\u0447\u0451\u0442\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithTrailingBackslash(c.text), c.with_backslash) << Utf8(c.text);
    EXPECT_EQ(FolderOfPath(c.text), c.folder) << Utf8(c.text);
  }
}

// Only the last extension is replaced, so "setup 2.1.exe" keeps ".1". A name with no dot gets the
// extension appended.
TEST(PathText, WithExtensionReplacesTheLastOneOrAppends) {
  struct Case {
    const wchar_t* name;
    const wchar_t* expected;
  };
  for (const auto& [name, expected] : {
           Case{L"sfxpatch.exe", L"sfxpatch.log"},
           Case{L"setup 2.1.exe", L"setup 2.1.log"},
           Case{L"setup", L"setup.log"},
       }) {
    EXPECT_EQ(WithExtension(name, L".log"), expected) << Utf8(name);
  }
}

}  // namespace
}  // namespace sfx
