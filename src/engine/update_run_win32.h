#pragma once
// The update run: every item of the description applied in list order to its file below the
// destination folder, each step reported to the run display.
#include <cstddef>

#include "engine/run_display.h"
#include "package/update_file.h"

namespace sfx {

// A failing item is logged and skipped; nothing an item does ends the run. Only a failure
// outside the items' actions (writing the log, for instance) leaves it. Returns the number of
// items that did not end "OK".
std::size_t RunUpdate(const TUpdateFile& update, RunDisplay& display);

}  // namespace sfx
