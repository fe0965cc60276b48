#pragma once
// The order of the pages: the document (when the package has one), the setup page, then the
// progress page while the update run works, and the exit codes of the ways out.
#include <functional>

#include <string>

#include "engine/run_display.h"
#include "package/update_file.h"

namespace sfx {

class RunLogFile;

inline constexpr unsigned kExitNormal = 0;
inline constexpr unsigned kExitDocumentNotPassed = 2;
inline constexpr unsigned kExitSetupLeft = 5;

// Leads the user through the pages, the setup page offering Destination, and has the update
// applied to the folder chosen there. Leaving the document page or the setup page ends the
// process at once (exit codes 2 and 5); otherwise returns the exit code of the normal end once
// the progress page has been closed. A page that cannot be built before the run raises Error.
// Log (may be null) gets the log's lines as the run writes them.
unsigned RunPageFlow(TUpdateFile& update, std::wstring destination, RunLogFile* log = nullptr);

// The update run as the progress step calls it (RunUpdate; tests give it runs of their own).
using UpdateRunner = std::function<void(const TUpdateFile&, RunDisplay&)>;

// The progress page with Run applied while it is on screen, then closable until the user
// closes it. A failure that leaves the run is written to the log and goes no further; once the
// run has ended nothing changes the outcome, and whatever fails while the finished page is up
// ends the page: the result is the normal end's exit code either way. Log as for RunPageFlow.
unsigned RunProgressStep(const TUpdateFile& update, const UpdateRunner& run, RunLogFile* log = nullptr);

// The lines that tell of a failure that left the run: two blank lines, what it was, and that
// the update is incomplete.
void LogRunFailure(RunDisplay& display, const std::string& message);

}  // namespace sfx
