#include <gtest/gtest.h>

#include <string>

#include "base/path_text.h"
#include "common/known_lead_bytes.h"

namespace sfx {
namespace {

// Katakana "so" in code page 932: lead byte 0x83, second byte 0x5C.
const std::string kSo = "\x83\\";

struct PathTextCase {
  unsigned code_page;
  std::string text;
  std::string with_backslash;
  std::string folder;
};

TEST(PathText, BackslashesAreFoundCharacterByCharacter) {
  const PathTextCase cases[] = {
      {1252, "C:\\Games\\App", "C:\\Games\\App\\", "C:\\Games\\"},
      {1252, "C:\\Games\\App\\", "C:\\Games\\App\\", "C:\\Games\\App\\"},
      {1252, "", "\\", ""},
      {1252, "a.exe", "a.exe\\", ""},
      {1252, "C:\\Games\\" + kSo, "C:\\Games\\" + kSo, "C:\\Games\\" + kSo},  // single-byte: two characters
      {932, "C:\\Games\\" + kSo, "C:\\Games\\" + kSo + "\\", "C:\\Games\\"},
      {932, "C:\\Games\\" + kSo + "\\", "C:\\Games\\" + kSo + "\\", "C:\\Games\\" + kSo + "\\"},
      // 0x83 is also a second byte: only a walk from the start tells which byte leads.
      {932, "\x83\x83\\", "\x83\x83\\", "\x83\x83\\"},
      {932, "\x83\x83\x83\\", "\x83\x83\x83\\\\", ""},
      {932, "C:\\\x83", "C:\\\x83\\", "C:\\"},       // a lone lead byte at the end is one character
      {932, "C:\\\xB1\\", "C:\\\xB1\\", "C:\\\xB1\\"},  // half-width katakana: one byte
      {936, "D:\\\x81\\", "D:\\\x81\\\\", "D:\\"},
      {950, "D:\\\xA5\\", "D:\\\xA5\\\\", "D:\\"},
      // The first and the last lead byte of each range, and the bytes just outside them.
      {932, "C:\\\x81\\", "C:\\\x81\\\\", "C:\\"},
      {932, "C:\\\x9F\\", "C:\\\x9F\\\\", "C:\\"},
      {932, "C:\\\xE0\\", "C:\\\xE0\\\\", "C:\\"},
      {932, "C:\\\xFC\\", "C:\\\xFC\\\\", "C:\\"},
      {932, "C:\\\x80\\", "C:\\\x80\\", "C:\\\x80\\"},
      {932, "C:\\\xA0\\", "C:\\\xA0\\", "C:\\\xA0\\"},
      {932, "C:\\\xDF\\", "C:\\\xDF\\", "C:\\\xDF\\"},
      {932, "C:\\\xFD\\", "C:\\\xFD\\", "C:\\\xFD\\"},
      {936, "D:\\\xFE\\", "D:\\\xFE\\\\", "D:\\"},
      {949, "D:\\\xFE\\", "D:\\\xFE\\\\", "D:\\"},
      {950, "D:\\\xFE\\", "D:\\\xFE\\\\", "D:\\"},
      {949, "D:\\\x81\\", "D:\\\x81\\\\", "D:\\"},
      {936, "D:\\\x80\\", "D:\\\x80\\", "D:\\\x80\\"},
      {950, "D:\\\xFF\\", "D:\\\xFF\\", "D:\\\xFF\\"},
  };
  for (const auto& c : cases) {
    LeadBytes lead_bytes = KnownLeadBytes(c.code_page);
    EXPECT_EQ(WithTrailingBackslash(c.text, lead_bytes), c.with_backslash) << c.code_page << " [" << c.text << "]";
    EXPECT_EQ(FolderOfPath(c.text, lead_bytes), c.folder) << c.code_page << " [" << c.text << "]";
  }
}

TEST(PathText, WithExtensionReplacesTheLastOneOrAppends) {
  struct Case {
    const char* name;
    const char* expected;
  };
  for (const auto& [name, expected] : {
           Case{"sfxpatch.exe", "sfxpatch.log"},
           Case{"setup 2.1.exe", "setup 2.1.log"},
           Case{"setup", "setup.log"},
       }) {
    EXPECT_EQ(WithExtension(name, ".log"), expected) << name;
  }
}

}  // namespace
}  // namespace sfx
