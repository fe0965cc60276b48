#pragma once
// The order of the pages: the document (when the package has one), the setup page, then the
// progress page while the update run works, and the exit codes of the ways out.
#include "package/update_file.h"

namespace sfx {

inline constexpr unsigned kExitDocumentNotPassed = 2;
inline constexpr unsigned kExitSetupLeft = 5;

// Leads the user through the pages and has the update applied. Leaving the document page or
// the setup page ends the process at once (exit codes 2 and 5); otherwise returns once the
// progress page has been closed. A failure of the run is logged and goes no further; a page
// that cannot be built raises Error.
void RunPageFlow(TUpdateFile& update);

}  // namespace sfx
