#pragma once
// Applies an update item's byte patch to its target file in place.
#include <string>

#include "package/update_file.h"

namespace sfx {

// Reads and checks the item's whole patch, then opens Target (existing file, read and write,
// others may only read it), sets its length when it differs and writes the records. Messages:
// "Stream write error" (negative DataSize), "Stream read error" and "Invalid byte patch data"
// (file untouched), "Cannot open file "<full path>". <reason>", the system's error when the
// length cannot be set, "Stream write error" when a write fails (file partly patched), and
// "Out of memory" when the memory for the patch cannot be had.
void ApplyBytePatch(const std::string& target, const TFileItem& item);

}  // namespace sfx
