/*
 * Checks two rules for folder paths: NormaliseInitialFolder takes off at most one trailing
 * backslash but gives a bare drive its root, and ChosenFolderResult makes a chosen folder end in
 * exactly one backslash, with an empty path staying empty.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/utf8_text.h"
#include "ui/folder_rules.h"

namespace sfx {
namespace {

struct FolderCase {
  const wchar_t* given;
  const wchar_t* expected;
};

TEST(FolderRules, InitialFolderLosesOneBackslashButADriveKeepsItsRoot) {
  // A lone backslash becomes empty rather than a root, while "D:" gains its backslash; non-ASCII
  // names pass through unchanged.
  for (auto [given, expected] : {
           FolderCase{L"D:\\Data\\", L"D:\\Data"},
           FolderCase{L"D:\\Data", L"D:\\Data"},
           FolderCase{L"D:\\Data\\\\", L"D:\\Data\\"},  // only one is removed
           FolderCase{L"D:\\", L"D:\\"},
           FolderCase{L"D:", L"D:\\"},
           FolderCase{L"", L""},
           FolderCase{L"\\", L""},
           FolderCase{L"\\\\server\\share\\", L"\\\\server\\share"},
           FolderCase{L"C:\\Users\\\u0141ukasz\\", L"C:\\Users\\\u0141ukasz"},
       }) {
    // The UTF-8 form of the input names the failing row.
    EXPECT_EQ(NormaliseInitialFolder(given), expected) << Utf8(given);
  }
}

TEST(FolderRules, ChosenFolderEndsWithExactlyOneBackslash) {
  for (auto [given, expected] : {
           FolderCase{L"D:\\Data", L"D:\\Data\\"},
           FolderCase{L"D:\\", L"D:\\"},
           FolderCase{L"C:\\windows\\system32", L"C:\\windows\\system32\\"},
           FolderCase{L"\\\\server\\share", L"\\\\server\\share\\"},
           FolderCase{L"C:\\\u6587\u4EF6", L"C:\\\u6587\u4EF6\\"},
           FolderCase{L"", L""},  // the shell gave no path: nothing was chosen
       }) {
    EXPECT_EQ(ChosenFolderResult(given), expected) << Utf8(given);
  }
}

}  // namespace
}  // namespace sfx
