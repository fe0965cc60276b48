#pragma once
// The lines that open and close the log file of /LOG. An administrator often has the file
// alone, collected from many machines: it must tell which installer ran, for which product
// and folder, with which switches, on which system, when, and how it ended.
#include <optional>
#include <string>
#include <vector>

#include "base/mixed_text.h"

namespace sfx {

struct LogTime {
  int Year = 0;
  int Month = 0;
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

// "2026-12-14 10:00:05": sorts as text, and reads the same in every language.
std::string FormatLogTime(const LogTime& time);

struct WindowsVersion {
  unsigned Major = 0;
  unsigned Minor = 0;
  unsigned Build = 0;
};

// What the opening lines tell.
struct LogStart {
  std::string Installer;                   // the file name, without its folder (UTF-8)
  std::string Version;                     // UTF-8; empty: the installer carries none
  std::optional<std::string> Product;      // interface code page; none when the package cannot be read
  std::optional<std::string> Destination;  // UTF-8; none when the package cannot be read
  std::string Arguments;                   // as given, after the program's name (UTF-8)
  WindowsVersion Windows;
  unsigned CodePage = 0;  // the system's ANSI code page
  LogTime Started;
};

// The opening lines, in the interface language, then a blank line that sets them apart from
// the run's own lines.
std::vector<MixedText> LogHeaderLines(const LogStart& start);

// A blank line, then the time and the process's exit code.
std::vector<MixedText> LogFooterLines(const LogTime& finished, unsigned exit_code);

}  // namespace sfx
