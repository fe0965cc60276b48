#pragma once
// Applies an update item's byte patch to its target file in place.
#include <string>

#include "engine/contained_target_win32.h"
#include "package/update_file.h"

namespace sfx {

// Reads and checks the item's whole patch, then opens Target (existing file, read and write,
// others may only read it), saves what the patch will overwrite to an undo record (a new file
// of ours beside Target, flushed; see undo_record.h), sets the length when it differs, writes
// the records and removes the record. Target has been checked and is written through the
// handle that was checked; a read-only file or one with more than one hard link is refused
// before it is changed (OpenForChangeInPlace).
//
// Messages, with Target untouched: "Stream write error" (negative DataSize), "Stream read
// error" and "Invalid byte patch data", "Cannot open file "<full path>". <reason>", "Cannot save
// the original bytes of "<full path>". <reason>" when the record cannot be made; a failed
// allocation leaves as the library's (the update run says "Out of memory"), and none is made
// once the file begins to change. When setting the length or a write fails, Target is put back through its handle as
// the record has it, the record is removed and "Cannot write file "<full path>". <reason>" is
// raised, marked Undone. When Target cannot be put back, the record stays and the failure,
// marked ChangedInPart, says that the file is damaged and where the record is.
void ApplyBytePatch(const ContainedTarget& target, const TFileItem& item);

// The same for a target checked against its own folder.
void ApplyBytePatch(const std::wstring& target, const TFileItem& item);

}  // namespace sfx
