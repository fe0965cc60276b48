/*
 * Tests LogHeaderLines and LogFooterLines, which build a run log's opening and closing lines as
 * MixedText in the language set by SetInterfaceLanguage. That language is global state, so each
 * test sets it first and puts English back at the end for the tests that follow. Russian
 * expectations use the _cp1251 literal, so comparing Bytes() checks text that is already in that
 * code page. A second test looks inside each line to see which pieces are interface text and which
 * are system text.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/cp1251.h"
#include "base/language.h"
#include "flow/run_log_frame.h"

namespace sfx {
namespace {

// Flattens each line to its bytes and drops the source of each piece, so these comparisons ignore
// code pages; EachValueKeepsItsCodePage checks the sources.
std::vector<std::string> Joined(const std::vector<MixedText>& lines) {
  std::vector<std::string> joined;
  for (const MixedText& line : lines) joined.push_back(line.Bytes());
  return joined;
}

// Every field is filled, so each header line appears; the cases below take fields away from this.
LogStart FullStart() {
  return {.Installer = "setup.exe",
          .Version = "2.1.0.7",
          .Product = "Product",
          .Destination = "C:\\Program Files\\Product\\",
          .Arguments = "/S \"/LOG=C:\\a b.log\"",
          .Windows = {10, 0, 19045},
          .CodePage = 1252,
          .Started = {2026, 12, 14, 10, 0, 5}};
}

TEST(RunLogFrame, HeaderNamesWhatIsKnownInTheInterfaceLanguage) {
  struct Case {
    const char* name;
    int32_t language;
    LogStart start;
    std::vector<std::string> expected;
  };
  // A cleared Version shortens the installer line to the file name. Resetting Product and
  // Destination drops their lines. Cleared Arguments shows "(none)" rather than dropping the line.
  LogStart unreadable = FullStart();
  unreadable.Version.clear();
  unreadable.Product.reset();
  unreadable.Destination.reset();
  unreadable.Arguments.clear();
  // A Product that is present but empty drops only the product line; Destination stays, unlike the
  // reset case above.
  LogStart blank_product = FullStart();
  blank_product.Product = "";
  const Case cases[] = {
      {"everything known", kEnglish, FullStart(),
       {"Installer: setup.exe 2.1.0.7", "Product: Product", "Destination: C:\\Program Files\\Product\\",
        "Arguments: /S \"/LOG=C:\\a b.log\"", "System: Windows 10.0.19045, code page 1252",
        "Started: 2026-12-14 10:00:05", ""}},
      {"in Russian", kRussian, FullStart(),
       {std::string("Установщик: setup.exe 2.1.0.7"_cp1251), std::string("Продукт: Product"_cp1251),
        std::string("Папка для установки: C:\\Program Files\\Product\\"_cp1251), std::string("Параметры: /S \"/LOG=C:\\a b.log\""_cp1251),
        std::string("Система: Windows 10.0.19045, кодовая страница 1252"_cp1251), std::string("Начало: 2026-12-14 10:00:05"_cp1251), ""}},
      {"no version, no package, no arguments", kEnglish, unreadable,
       {"Installer: setup.exe", "Arguments: (none)", "System: Windows 10.0.19045, code page 1252",
        "Started: 2026-12-14 10:00:05", ""}},
      {"a package without a product name", kEnglish, blank_product,
       {"Installer: setup.exe 2.1.0.7", "Destination: C:\\Program Files\\Product\\",
        "Arguments: /S \"/LOG=C:\\a b.log\"", "System: Windows 10.0.19045, code page 1252",
        "Started: 2026-12-14 10:00:05", ""}},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE names the failing case in the output of the single comparison below.
    SCOPED_TRACE(c.name);
    SetInterfaceLanguage(c.language);
    EXPECT_EQ(Joined(LogHeaderLines(c.start)), c.expected);
  }
  // Puts back the global interface language so later tests start in English.
  SetInterfaceLanguage(kEnglish);
}

// The product is the package's text, read in the interface language's code page; file names,
// folders and arguments are the system's.
TEST(RunLogFrame, EachValueKeepsItsCodePage) {
  // Set again because the language left by an earlier test cannot be assumed.
  SetInterfaceLanguage(kEnglish);
  const std::vector<MixedText> lines = LogHeaderLines(FullStart());
  using Pieces = std::vector<std::pair<TextSource, std::string>>;
  // lines.at throws if the header has fewer lines than asked for, so a missing line fails the test
  // instead of reading out of range.
  auto pieces = [&](std::size_t line) {
    Pieces found;
    for (const TextPiece& piece : lines.at(line).Pieces()) found.emplace_back(piece.Source, piece.Bytes);
    return found;
  };
  constexpr TextSource kUi = TextSource::Interface;
  constexpr TextSource kSystem = TextSource::System;
  // The label is interface text, and the installer name with its version is one system piece.
  EXPECT_EQ(pieces(0), (Pieces{{kUi, "Installer: "}, {kSystem, "setup.exe 2.1.0.7"}}));
  // The product line is a single interface piece: the package's product text is read in the
  // interface language's code page, like the label.
  EXPECT_EQ(pieces(1), (Pieces{{kUi, "Product: Product"}}));
  EXPECT_EQ(pieces(2), (Pieces{{kUi, "Destination: "}, {kSystem, "C:\\Program Files\\Product\\"}}));
  EXPECT_EQ(pieces(3), (Pieces{{kUi, "Arguments: "}, {kSystem, "/S \"/LOG=C:\\a b.log\""}}));
}

TEST(RunLogFrame, FooterGivesTheEndAndTheExitCode) {
  SetInterfaceLanguage(kEnglish);
  // The footer starts with an empty line that separates it from the run's own lines, and prints
  // the exit code in decimal.
  EXPECT_EQ(Joined(LogFooterLines({2027, 1, 2, 3, 4, 5}, 3)),
            (std::vector<std::string>{"", "Finished: 2027-01-02 03:04:05", "Exit code: 3"}));
  SetInterfaceLanguage(kRussian);
  EXPECT_EQ(Joined(LogFooterLines({2026, 12, 31, 23, 59, 59}, 0)),
            (std::vector<std::string>{"", std::string("Окончание: 2026-12-31 23:59:59"_cp1251), std::string("Код завершения: 0"_cp1251)}));
  // Restores English for the tests that follow.
  SetInterfaceLanguage(kEnglish);
}

}  // namespace
}  // namespace sfx
