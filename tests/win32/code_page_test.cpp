// Paths under a Japanese system code page (932), where 0x5C can be the second byte of a
// character and is then no separator. ctest runs this program under a ja_JP locale; every
// case first checks that the system code page really is 932, so that none can pass under a
// single-byte one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/lead_bytes_win32.h"
#include "common/failure_message.h"
#include "common/known_lead_bytes.h"
#include "driver/driver.h"
#include "engine/full_path_win32.h"
#include "engine/target_path_win32.h"
#include "ui/display_text_win32.h"

namespace sfx::test {
namespace {

// Katakana "so": lead byte 0x83, second byte 0x5C.
const std::string kSo = "\x83\\";
const std::string kOutside = "Target is outside the destination folder: ";

class CodePage932 : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(GetACP(), 932u) << "this program must run under a ja_JP locale"; }
};

// The native tests read paths with these tables.
TEST_F(CodePage932, KnownLeadBytesAreTheSystems) {
  EXPECT_EQ(SystemLeadBytes(), KnownLeadBytes(932));
  for (unsigned code_page : kDoubleByteCodePages) {
    EXPECT_EQ(CodePageLeadBytes(code_page), KnownLeadBytes(code_page)) << code_page;
  }
  EXPECT_EQ(CodePageLeadBytes(1252), LeadBytes());
}

TEST_F(CodePage932, AnItemThatClimbsThroughASecondByteIsRefused) {
  struct Case {
    std::string path;
    std::string system_reads;  // where the system's own path rules take it
  };
  for (const auto& [path, system_reads] : {
           Case{"\x95\\x\\..\\..", "C:\\Games\\evil.exe"},
           Case{"\x95\\\x95\\x\\..\\..\\..", "C:\\evil.exe"},  // each such character climbs one more level
           Case{"\x9F\\x\\..\\..", "C:\\Games\\evil.exe"},  // the last lead byte of the first range
       }) {
    std::string resolved = "C:\\Games\\App\\" + path + "\\evil.exe";
    ASSERT_EQ(FullPathName(resolved), system_reads);
    EXPECT_EQ(FailureMessage([&] { ResolveContainedTargetPath("C:\\Games\\App", path, "evil.exe"); }),
              kOutside + resolved);
  }
}

TEST_F(CodePage932, HarmlessNamesWithSuchCharactersAreAccepted) {
  EXPECT_EQ(ResolveContainedTargetPath("C:\\Games\\App", kSo + "\\sub", "a.exe"),
            "C:\\Games\\App\\" + kSo + "\\sub\\a.exe");
  EXPECT_EQ(ResolveContainedTargetPath("C:\\Games\\App", kSo + "\\..\\sub", "a.exe"),
            "C:\\Games\\App\\" + kSo + "\\..\\sub\\a.exe");
  EXPECT_EQ(ResolveContainedTargetPath("C:\\Games\\App", "", kSo + "a.exe"), "C:\\Games\\App\\" + kSo + "a.exe");
}

// The resolved path names a file inside the folder "so", not one beside it.
TEST_F(CodePage932, ADestinationEndingInSuchACharacterGetsItsOwnBackslash) {
  EXPECT_EQ(ResolveContainedTargetPath("C:\\Games\\" + kSo, "", "a.exe"), "C:\\Games\\" + kSo + "\\a.exe");

  TempFolder folder;
  std::string destination = folder.File(kSo);
  ASSERT_TRUE(CreateDirectoryA(destination.c_str(), nullptr));
  std::string target = ResolveContainedTargetPath(destination, "", "a.exe");
  WriteFileBytes(target, std::vector<uint8_t>{'x'});
  EXPECT_NE(GetFileAttributesW((Widen(folder.Path(), CP_ACP) + L"\u30BD\\a.exe").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(CodePage932, TextTheCodePageCannotReadIsRefused) {
  // The text rules take a lone lead byte at the end for a character of its own; what the file
  // calls make of it is not certain, so the system's reading refuses it.
  EXPECT_EQ(FailureMessage([] { ResolveContainedTargetPath("C:\\Games\\App", "", "a\x83"); }),
            kOutside + "C:\\Games\\App\\a\x83");
  // A destination ending so takes its appended backslash as the lead byte's second byte.
  EXPECT_EQ(FailureMessage([] { ResolveContainedTargetPath("C:\\Games\\\x83", "", "a.exe"); }),
            kOutside + "C:\\Games\\\x83\\a.exe");
}

}  // namespace
}  // namespace sfx::test
