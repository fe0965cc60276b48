#include <gtest/gtest.h>

#include <string>

#include "common/known_lead_bytes.h"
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
    EXPECT_EQ(NormaliseInitialFolder(given, LeadBytes()), expected) << given;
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
    EXPECT_EQ(ChosenFolderResult(given, LeadBytes()), expected) << given;
  }
}

// A folder whose last character is katakana "so" (0x83 0x5C in code page 932) ends with that
// character, not with a backslash.
TEST(FolderRules, AFinalSecondByteIsNotABackslash) {
  const LeadBytes japanese = KnownLeadBytes(932);
  const std::string folder = "C:\\Games\\\x83\\";
  EXPECT_EQ(NormaliseInitialFolder(folder, japanese), folder);
  EXPECT_EQ(NormaliseInitialFolder(folder + "\\", japanese), folder);
  EXPECT_EQ(ChosenFolderResult(folder, japanese), folder + "\\");
  EXPECT_EQ(ChosenFolderResult(folder + "\\", japanese), folder + "\\");
}

}  // namespace
}  // namespace sfx
