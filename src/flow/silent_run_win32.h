#pragma once
// An update without pages (/S): the licence counts as accepted only with /ACCEPT, the
// destination and the backup choice come from the command line or the package, and the exit
// code tells the outcome. Everything the run logs goes to the log file, if there is one.
#include <string>

#include "flow/command_line.h"
#include "flow/run_log_win32.h"
#include "package/update_file.h"

namespace sfx {

// Exit codes of a run without pages, beside those the page flow shares with it (0 every item
// OK, 1 the package or the arguments, 2 the licence, 5 the destination).
inline constexpr unsigned kExitBadStart = 1;
inline constexpr unsigned kExitItemsNotUpdated = 3;
// Another copy of the same installer is running (with or without pages).
inline constexpr unsigned kExitAlreadyRunning = 4;
// An all-or-nothing run did not install the update: no file was changed.
inline constexpr unsigned kExitNothingChanged = 6;

// The destination a run starts with: the folder given, else the package's as the setup page
// offers it.
std::wstring StartingDestination(const TUpdateFile& update, const CommandLine& line);

// Returns the exit code. Log may be null.
unsigned RunSilently(TUpdateFile& update, const CommandLine& line, RunLogFile* log);

}  // namespace sfx
