#pragma once
// The log file's opening and closing lines (run_log_frame.h) with the values that this
// process and this system give.
#include <optional>
#include <string>

#include "flow/run_log_win32.h"
#include "package/update_file.h"

namespace sfx {

// The installer's own file name, without its folder, in UTF-8.
std::string OwnFileName();

// Update and Destination (UTF-8) are null while the package cannot be read.
void WriteLogHeader(RunLogFile& log, const TUpdateFile* update, const std::optional<std::string>& destination);

void WriteLogFooter(RunLogFile& log, unsigned exit_code);

}  // namespace sfx
