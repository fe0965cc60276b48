#pragma once
// The update run: every item of the description applied in list order to its file below the
// destination folder, each step reported to the run display.
#include <cstddef>
#include <string>

#include "base/function_ref.h"
#include "engine/run_display.h"
#include "package/update_file.h"

namespace sfx {

// What RunUpdate returns when an all-or-nothing run changed no file.
inline constexpr std::size_t kRunChangedNothing = static_cast<std::size_t>(-1);

// Destination is the folder chosen for the update (the package's DefaultDir is only what was
// offered). Before anything else the run settles a run on the same destination that was cut short (its
// journal, engine/run_journal_win32.h). Then, in a package that asks for all-or-nothing runs,
// every item's result is made ready and checked beside its target, and the files change all
// together, or none does (kRunChangedNothing). Otherwise a failing item is logged and skipped;
// nothing an item does ends the run. Only a failure outside the items' actions (writing the
// log, settling a journal) leaves it. Returns the number of items that did not end "OK".
// Moved, when given, is called after each move of an all-or-nothing run's commit (tests stop
// the process there).
std::size_t RunUpdate(const TUpdateFile& update, const std::wstring& destination, RunDisplay& display,
                      FunctionRef<void()> moved = nullptr);

}  // namespace sfx
