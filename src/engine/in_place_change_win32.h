#pragma once
// Opening a target that is changed in place (byte patch, resource patch).
#include <windows.h>

#include "engine/contained_target_win32.h"

namespace sfx {

// Opens Target with Access and Share, checked. Raises "Cannot open file "<full path>". <reason>"
// when it cannot be opened (in use, missing, no rights), "... The file is read-only" for a
// read-only file (whatever the system would allow), and "Cannot change file "<full path>" in
// place. ..." for a file with more than one hard link: a change in place would reach every other
// name of it, wherever that lies.
OpenedFile OpenForChangeInPlace(const ContainedTarget& target, DWORD access, DWORD share);

}  // namespace sfx
