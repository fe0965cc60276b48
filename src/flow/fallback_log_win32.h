#pragma once
// Where a run without pages reports a /LOG file that it cannot make. Its exit code alone (1)
// does not tell an administrator why; a box would wait for nobody.
#include <optional>

#include "flow/run_log_win32.h"

namespace sfx {

// A log file named after the installer ("setup.log" for setup.exe), made beside it, or in the
// user's temporary folder when the installer's folder cannot be written. None when neither
// can be made.
std::optional<RunLogFile> OpenFallbackLog();

}  // namespace sfx
