#pragma once
// The installer's command line, for administrators who run it unattended:
//   /S            no pages; the exit code tells the outcome
//   /D=FOLDER     the destination folder
//   /ACCEPT       the licence agreement counts as accepted (with /S)
//   /BACKUP       back up every file before it changes; /BACKUP=0 no backups (with /S)
//   /LOG=FILE     the update log as UTF-8 text, written line by line as the run goes
//   /?            the usage in a box
// Switches are matched without regard to the case of their ASCII letters. Arguments are UTF-8,
// read from the wide command line, so that a folder of any name can be given.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sfx {

struct CommandLine {
  bool Silent = false;
  bool Accept = false;
  bool Help = false;
  std::optional<std::string> Destination;
  std::optional<uint8_t> Backup;
  std::optional<std::string> LogFile;
  // The first argument that is not understood (an unknown switch, a value that is missing or
  // not allowed, a valued switch given twice), as it was given. The other arguments are still
  // read, so that a silent run knows where to report it.
  std::optional<std::string> BadArgument;
  // The switch ("/D" or "/LOG") that BadArgument gives a second time; empty otherwise.
  std::string RepeatedSwitch;
};

// Splits a command line into its arguments, the program's name first. Blanks (space, tab)
// separate arguments outside double quotes; a double quote opens or closes a quoted stretch
// and is dropped. A backslash is an ordinary character, so a quoted folder may end with one
// ("/D=C:\Program Files\"). Quotes, spaces and tabs are never part of a longer UTF-8
// sequence, so no character is cut.
std::vector<std::string> SplitCommandLine(std::string_view line);

// The arguments as they were given: Line after the program's name (read as SplitCommandLine
// reads it), without the blanks around them.
std::string_view ArgumentsText(std::string_view line);

// Reads the arguments that follow the program's name.
CommandLine ParseArguments(std::span<const std::string> arguments);

}  // namespace sfx
