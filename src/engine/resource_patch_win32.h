#pragma once
// Applies an update item's resource patch to a PE file through the system's resource update.
#include <string>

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
void ApplyResourcePatch(const std::string& target, const TFileItem& item);

}  // namespace sfx
