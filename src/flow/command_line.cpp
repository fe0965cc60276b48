/*
 * Splits a command line into arguments and reads the installer's switches into a CommandLine.
 * SplitCommandLine breaks on spaces and tabs outside double quotes and drops the quotes.
 * ArgumentsText gives the text after the first argument, trimmed. ParseArguments passes each
 * argument to Read, which sets fields and reports what it cannot take.
 */
#include "flow/command_line.h"

#include "base/text.h"

namespace sfx {
namespace {

constexpr bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

// The value of a switch written NAME=VALUE, when Argument is that switch.
std::optional<std::string_view> ValueOf(std::string_view argument, std::string_view name_and_equals) {
  if (!StartsWithAscii(argument, name_and_equals)) return std::nullopt;
  return argument.substr(name_and_equals.size());
}

// False when the argument is not understood; Repeated then names a valued switch that it gives
// a second time.
bool Read(const std::string& argument, CommandLine& line, std::string& repeated) {
  if (SameTextAscii(argument, "/S")) {
    line.Silent = true;
  } else if (SameTextAscii(argument, "/ACCEPT")) {
    line.Accept = true;
  } else if (SameTextAscii(argument, "/?")) {
    line.Help = true;
  } else if (SameTextAscii(argument, "/BACKUP") || SameTextAscii(argument, "/BACKUP=1")) {
    line.Backup = 1;
  } else if (SameTextAscii(argument, "/BACKUP=0")) {
    line.Backup = 0;
  } else if (auto folder = ValueOf(argument, "/D=")) {
    // Repeated is set before the empty check, so "/D=C:\x /D=" refuses the second one and names
    // "/D"; a single empty "/D=" fails without naming a switch.
    if (line.Destination) repeated = "/D";
    if (folder->empty() || line.Destination) return false;
    line.Destination = std::string(*folder);
  } else if (auto file = ValueOf(argument, "/LOG=")) {
    if (line.LogFile) repeated = "/LOG";
    if (file->empty() || line.LogFile) return false;
    line.LogFile = std::string(*file);
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> arguments;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && IsSeparator(line[i])) ++i;
    if (i == line.size()) break;
    std::string argument;
    bool quoted = false;
    // A quote only toggles quoting and is dropped, so a"b c"d gives the one argument ab cd.
    for (; i < line.size() && (quoted || !IsSeparator(line[i])); ++i) {
      if (line[i] == '"') {
        quoted = !quoted;
      } else {
        argument += line[i];
      }
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::string_view ArgumentsText(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && IsSeparator(line[i])) ++i;
  // The first argument is skipped with the same quote rule as SplitCommandLine, so a quoted
  // program path holding spaces counts as one argument.
  for (bool quoted = false; i < line.size() && (quoted || !IsSeparator(line[i])); ++i) {
    if (line[i] == '"') quoted = !quoted;
  }
  while (i < line.size() && IsSeparator(line[i])) ++i;
  std::size_t end = line.size();
  while (end > i && IsSeparator(line[end - 1])) --end;
  return line.substr(i, end - i);
}

CommandLine ParseArguments(std::span<const std::string> arguments) {
  CommandLine line;
  for (const std::string& argument : arguments) {
    std::string repeated;
    // Only the first bad argument is kept, but later arguments are still read, so valid switches
    // after it still set their fields.
    if (!Read(argument, line, repeated) && !line.BadArgument) {
      line.BadArgument = argument;
      line.RepeatedSwitch = std::move(repeated);
    }
  }
  return line;
}

}  // namespace sfx
