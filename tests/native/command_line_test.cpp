/*
 * Tests the installer's command line. SplitCommandLine breaks the raw line at blanks outside
 * quotes. ArgumentsText returns what follows the program's name. ParseArguments reads switches
 * into a CommandLine, recording the first bad argument and a valued switch given twice while still
 * reading the rest. Fnv1a64 is checked against fixed hashes and for carrying a hash on from a
 * seed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fnv1a.h"
#include "flow/command_line.h"

namespace sfx {
namespace {

using Arguments = std::vector<std::string>;

TEST(CommandLine, SplitsAtBlanksOutsideQuotesAndKeepsBackslashes) {
  struct Case {
    const char* line;
    Arguments expected;
  };
  // A backslash stays as it is even before a quote, which still closes, so /D keeps its trailing
  // backslash. An empty quoted pair is an empty argument, the bytes 0x95 0x5C stay in one
  // argument, and an empty line gives no arguments.
  for (const auto& [line, expected] : {
           Case{"setup.exe", {"setup.exe"}},
           Case{"  setup.exe \t /S  ", {"setup.exe", "/S"}},
           Case{"\"C:\\My Files\\setup.exe\" /S", {"C:\\My Files\\setup.exe", "/S"}},
           Case{"setup.exe /D=\"C:\\Program Files\\App\\\" /S",  // the closing quote after a backslash
                {"setup.exe", "/D=C:\\Program Files\\App\\", "/S"}},
           Case{"setup.exe \"/LOG=C:\\a b.log\"", {"setup.exe", "/LOG=C:\\a b.log"}},
           Case{"setup.exe \"\"", {"setup.exe", ""}},
           Case{"setup.exe /D=C:\\\x95\\ /S", {"setup.exe", "/D=C:\\\x95\\", "/S"}},  // 0x95 0x5C: one CP932 character
           Case{"", {}},
       }) {
    EXPECT_EQ(SplitCommandLine(line), expected) << line;
  }
}

TEST(CommandLine, ArgumentsTextIsWhatFollowsTheProgramsNameAsGiven) {
  struct Case {
    const char* line;
    const char* arguments;
  };
  // The program's name ends at the first blank outside quotes, and quotes may open and close
  // inside it. Blanks around the rest are dropped, while the blanks and quotes inside it are kept
  // as given.
  for (const auto& [line, arguments] : {
           Case{"setup.exe /S  \"/LOG=C:\\a b.log\"", "/S  \"/LOG=C:\\a b.log\""},
           Case{"\"C:\\My Files\\setup.exe\" /S", "/S"},
           Case{"C:\\My\" \"Files\\setup.exe\t/S \t", "/S"},  // quotes open and close anywhere
           Case{"  setup.exe  ", ""},
           Case{"setup.exe", ""},
           Case{"", ""},
       }) {
    EXPECT_EQ(ArgumentsText(line), arguments) << line;
  }
}

TEST(CommandLine, ReadsEverySwitchWithoutRegardToCase) {
  const Arguments arguments = {"/s", "/Accept", "/backup=0", "/d=C:\\Product\\", "/Log=run.log"};
  CommandLine line = ParseArguments(arguments);
  EXPECT_TRUE(line.Silent);
  EXPECT_TRUE(line.Accept);
  EXPECT_FALSE(line.Help);
  EXPECT_EQ(line.Backup, uint8_t{0});
  EXPECT_EQ(line.Destination, "C:\\Product\\");
  EXPECT_EQ(line.LogFile, "run.log");
  EXPECT_EQ(line.BadArgument, std::nullopt);

  // Backup stays nullopt when the switch is absent. It is 1 for a bare /BACKUP or for =1, and 0
  // only for =0.
  EXPECT_EQ(ParseArguments(Arguments{"/BACKUP"}).Backup, uint8_t{1});
  EXPECT_EQ(ParseArguments(Arguments{"/BACKUP=1"}).Backup, uint8_t{1});
  EXPECT_EQ(ParseArguments(Arguments{}).Backup, std::nullopt);
  EXPECT_TRUE(ParseArguments(Arguments{"/?"}).Help);
}

TEST(CommandLine, NamesTheFirstBadArgumentAndStillReadsTheOthers) {
  struct Case {
    Arguments arguments;
    const char* bad;
    const char* repeated = "";  // the valued switch given twice
  };
  // With the same valued switch given twice, the second one is reported as bad and RepeatedSwitch
  // holds the switch's name without its value. When an unknown switch comes first, that switch is
  // reported and no repeat is recorded.
  for (const auto& [arguments, bad, repeated] : {
           Case{{"/X"}, "/X"},
           Case{{"S"}, "S"},                    // no slash
           Case{{"-S"}, "-S"},                  // not our prefix
           Case{{"/SILENT"}, "/SILENT"},        // not a prefix match
           Case{{"/D="}, "/D="},                // no folder
           Case{{"/D"}, "/D"},                  // no value at all
           Case{{"/LOG="}, "/LOG="},            // no file
           Case{{"/BACKUP=2"}, "/BACKUP=2"},    // neither 0 nor 1
           Case{{"/D=a", "/D=b"}, "/D=b", "/D"},  // which one?
           Case{{"/LOG=a", "/LOG=b"}, "/LOG=b", "/LOG"},
           Case{{"/D=a", "/X", "/D=b"}, "/X"},
           Case{{"/Y", "/Z"}, "/Y"},
       }) {
    const CommandLine line = ParseArguments(arguments);
    EXPECT_EQ(line.BadArgument, bad) << bad;
    EXPECT_EQ(line.RepeatedSwitch, repeated) << bad;
  }
  // A bad argument in the middle does not stop /S before it or /LOG after it from being read.
  CommandLine line = ParseArguments(Arguments{"/S", "/oops", "/LOG=run.log"});
  EXPECT_EQ(line.BadArgument, "/oops");
  EXPECT_TRUE(line.Silent);
  EXPECT_EQ(line.LogFile, "run.log");
}

TEST(Fnv1a64, KnownValues) {
  auto hash = [](std::string_view text) {
    return Fnv1a64({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  };
  // The empty input hashes to the FNV-1a 64-bit offset basis, which is the hash a continuation
  // starts from when no seed is given.
  EXPECT_EQ(hash(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(hash("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(hash("foobar"), 0x85944171f73967e8ull);
  const std::string_view foo = "foo", bar = "bar";
  EXPECT_EQ(Fnv1a64({reinterpret_cast<const uint8_t*>(bar.data()), bar.size()}, hash(foo)), hash("foobar"))
      << "a hash continued over a second part is the hash of both";
}

}  // namespace
}  // namespace sfx
