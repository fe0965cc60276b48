#pragma once
// Applies an update item's resource patch to a PE file through the system's resource update,
// on a copy that takes the file's place once it is whole.
#include <string>

#include "engine/contained_target_win32.h"
#include "package/update_file.h"

namespace sfx {

// Reads and checks the item's whole patch, makes ResourcePatchedCopy of Target (every entry
// queued in one resource update of the copy, written all or none, the overlay kept) and moves
// it over Target in one step; returns the new file's identity. Messages, with Target untouched
// and no copy left: "Stream write error" (negative DataSize), "Stream read error" and "Invalid
// resource patch data", "Cannot open file "<full path>". <reason>" (a read-only target, one
// with more than one hard link and one that another program holds are refused before anything
// is begun), the system's error when the update cannot be begun, an entry is refused or the
// update cannot be written, "Invalid PE file: " for an updated copy that does not hold
// together, "Cannot create file ..." when the copy cannot be written, "Cannot replace file
// ..." when the move fails; a failed allocation leaves as the library's (the update run says
// "Out of memory").
FileIdentity ApplyResourcePatch(const ContainedTarget& target, const TFileItem& item);

// The same for a target checked against its own folder.
FileIdentity ApplyResourcePatch(const std::wstring& target, const TFileItem& item);

}  // namespace sfx
