/*
 * Checks how the usage text lines up its columns: UsageText is given a measure of how many tab
 * stops a line's switch passes by itself, and each description must land on the same stop as the
 * others in its section. Lines splits the text at CR LF so that each line can be checked on its
 * own.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/language.h"
#include "flow/command_texts.h"

namespace sfx {
namespace {

// The lines of Text, split at CR LF.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Each pass takes the text up to the next CR LF, then moves start past both bytes.
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  // The rest after the last separator is always kept, so "a", CR LF, "b" gives two lines, and a
  // text ending in CR LF gives a final empty line.
  lines.push_back(text.substr(start));
  return lines;
}

TEST(UsageText, EveryDescriptionReachesTheSameTabStopAsTheOthersOfItsSection) {
  SetInterfaceLanguage(kEnglish);
  struct Case {
    const char* name;
    unsigned (*stops)(std::string_view);
    std::vector<std::string> first_lines;
  };
  const Case cases[] = {
      {"every column within one stop", [](std::string_view) { return 0u; },
       {"/S\tupdate without pages, unattended", "/D=FOLDER\tdestination folder instead of the package's"}},
      {"long switches pass one stop",
       [](std::string_view left) { return left.size() >= 8 ? 1u : 0u; },
       {"/S\t\tupdate without pages, unattended", "/D=FOLDER\tdestination folder instead of the package's"}},
      {"long switches pass two stops, short ones one",
       [](std::string_view left) { return left.size() >= 8 ? 2u : left.size() >= 6 ? 1u : 0u; },
       {"/S\t\t\tupdate without pages, unattended", "/D=FOLDER\tdestination folder instead of the package's",
        "/ACCEPT\t\taccept the license agreement (with /S)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> lines = Lines(UsageText(c.stops));
    ASSERT_GE(lines.size(), c.first_lines.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + c.first_lines.size()), c.first_lines);
    // Wherever a line's description starts, the measure puts it at the same stop as the others
    // of its section; a heading or a blank line has none and ends the section.
    unsigned column = 0;
    for (const std::string& line : lines) {
      const std::size_t tab = line.find('\t');
      if (tab == std::string::npos) {
        EXPECT_TRUE(line.empty() || line.ends_with(":")) << line;
        column = 0;
        continue;
      }
      const std::size_t description = line.find_first_not_of('\t', tab);
      // The stop reached is what the switch passes plus its tabs. In the second case, "/S" with
      // two tabs reaches 0 + 2, and "/D=FOLDER" (9 characters) with one tab reaches 1 + 1.
      const unsigned reached = c.stops(line.substr(0, tab)) + static_cast<unsigned>(description - tab);
      // The first line of a section sets the stop that the rest of the section must match.
      if (column == 0) column = reached;
      EXPECT_EQ(reached, column) << line;
    }
  }
}

}  // namespace
}  // namespace sfx
