#pragma once
// Applies an update item's byte patch to its target file in place.
#include <string>

#include "engine/contained_target_win32.h"
#include "package/update_file.h"

namespace sfx {

// Reads and checks the item's whole patch, then opens Target (existing file, read and write,
// others may only read it), sets its length when it differs and writes the records. Messages:
// "Stream write error" (negative DataSize), "Stream read error" and "Invalid byte patch data"
// (file untouched), "Cannot open file "<full path>". <reason>", the system's error when the
// length cannot be set, "Stream write error" when a write fails (file partly patched), and
// "Out of memory" when the memory for the patch cannot be had. Target has been checked and is
// written through the handle that was checked; a read-only file or one with more than one hard
// link is refused before it is changed (OpenForChangeInPlace).
void ApplyBytePatch(const ContainedTarget& target, const TFileItem& item);

// The same for a target checked against its own folder.
void ApplyBytePatch(const std::string& target, const TFileItem& item);

}  // namespace sfx
