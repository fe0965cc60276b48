#include <gtest/gtest.h>

#include "ui/folder_rules.h"

namespace sfx {
namespace {

struct FolderCase {
  const char* given;
  const char* expected;
};

TEST(FolderRules, InitialFolderLosesOneBackslashButADriveKeepsItsRoot) {
  for (auto [given, expected] : {
           FolderCase{"D:\\Data\\", "D:\\Data"},
           FolderCase{"D:\\Data", "D:\\Data"},
           FolderCase{"D:\\Data\\\\", "D:\\Data\\"},  // only one is removed
           FolderCase{"D:\\", "D:\\"},
           FolderCase{"D:", "D:\\"},
           FolderCase{"", ""},
           FolderCase{"\\", ""},
           FolderCase{"\\\\server\\share\\", "\\\\server\\share"},
       }) {
    EXPECT_EQ(NormaliseInitialFolder(given), expected) << given;
  }
}

TEST(FolderRules, ChosenFolderEndsWithExactlyOneBackslash) {
  for (auto [given, expected] : {
           FolderCase{"D:\\Data", "D:\\Data\\"},
           FolderCase{"D:\\", "D:\\"},
           FolderCase{"C:\\windows\\system32", "C:\\windows\\system32\\"},
           FolderCase{"\\\\server\\share", "\\\\server\\share\\"},
           FolderCase{"", ""},  // the shell gave no path: nothing was chosen
       }) {
    EXPECT_EQ(ChosenFolderResult(given), expected) << given;
  }
}

}  // namespace
}  // namespace sfx
