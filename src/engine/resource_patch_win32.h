#pragma once
// Applies an update item's resource patch to a PE file through the system's resource update.
#include <string>

#include "engine/contained_target_win32.h"
#include "package/update_file.h"

namespace sfx {

// Reads and checks the item's whole patch, then queues every entry in one resource update of
// Target and writes them all, or none. Messages: "Stream write error" (negative DataSize),
// "Stream read error" and "Invalid resource patch data" (nothing begun), and the system's
// error when the update cannot be begun, an entry is refused or the update cannot be written
// (the file is left unchanged); "Out of memory" when the memory for the patch cannot be had.
// Data after the file's image (an overlay) is read before the update and, when the update
// dropped it, appended again; a failure to do so raises the system's error after the
// resources were written, and a rewritten file that does not hold together "Invalid PE file: ".
//
// A read-only target, one with more than one hard link and one that another program holds are
// refused before anything is begun. The overlay is saved to a file of ours beside the target
// before the update; when it cannot be put back (another program holding the file is waited for
// a few seconds), the failure is marked ChangedInPart and says where the overlay was saved.
void ApplyResourcePatch(const ContainedTarget& target, const TFileItem& item);

// The same for a target checked against its own folder.
void ApplyResourcePatch(const std::string& target, const TFileItem& item);

}  // namespace sfx
