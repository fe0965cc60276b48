#pragma once
// Patches applied to a copy of their target rather than to the target itself: the copy is a
// new file of ours beside the target (NewFileBeside) that the caller moves over the target
// (ContainedTarget::MoveOver) once it is whole, so that a failure at any point leaves the
// target as it was. The target is opened as a change in place opens it (OpenForChangeInPlace:
// read-only files, files of several names and files another program holds are refused) and
// read through that handle. The copy is a new file, as a replacement is: new times, and the
// attributes and rights that a new file in the folder gets.
#include <memory>

#include "engine/contained_target_win32.h"
#include "engine/new_file_beside_win32.h"
#include "package/update_file.h"

namespace sfx {

// A new file of ours beside Target with Target's content, flushed; Source receives Target,
// opened and checked, which stays open (others may only read it) as long as Source does. The
// first step of both patched copies. Raises "Cannot create file "<full path of Target>".
// <reason>" when the copy cannot be made.
std::unique_ptr<NewFileBeside> CopyOfTarget(const ContainedTarget& target, OpenedFile& source);

// A new file of ours beside Target holding Target's content with Item's patch applied (Item's
// data already plain), flushed, not moved into place. On failure the copy is removed and
// Target is untouched. Raises as the patch appliers do, and the system's error when the
// patched copy cannot be written.
std::unique_ptr<NewFileBeside> BytePatchedCopy(const ContainedTarget& target, const TFileItem& plain);

// The same for a resource patch. The system's resource update takes only a name: it is given
// the copy's (NewFileBeside::LendByName), which is checked to be our file again afterwards.
// Data after the image (an overlay, a signature's certificate table) that the update dropped is
// appended to the copy again, with the certificate directory pointing at the table.
std::unique_ptr<NewFileBeside> ResourcePatchedCopy(const ContainedTarget& target, const TFileItem& plain);

}  // namespace sfx
