#pragma once
// Files of ours (engine/run_journal.h's IsTemporaryName) that a run ended by force left beside
// its targets: a replacement half written, a copy being patched. A later run removes them.
#include <string>

#include "base/function_ref.h"

namespace sfx {

// Removes from Folder (below Destination, with a trailing backslash) every file of our making
// that no running installer holds open and that has one name, each checked as a target is.
// Removed is called with the full path of each. Nothing else is touched, and a file that
// cannot be removed is left.
void RemoveLeftovers(const std::wstring& destination, const std::wstring& folder,
                     FunctionRef<void(const std::wstring&)> removed);

}  // namespace sfx
