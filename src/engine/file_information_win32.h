#pragma once
// What GetFileInformationByHandle tells of an open file, with the volume's serial number given
// by the caller instead of asked of the system. The volume query is by far the dearest part of
// that call (under Wine, over half a millisecond of the one or two an item's file work takes),
// and a caller that has checked where a file leads knows its volume already: every file and
// folder checked below a destination lies on the destination's volume, since a mount point
// is a link and refused.
#include <windows.h>

#include <cstdint>

namespace sfx {

// Fills Info for File, with Volume as its volume serial number. False, with the system's code
// for GetLastError, when the system cannot say.
bool FileInformationOnVolume(HANDLE file, uint32_t volume, BY_HANDLE_FILE_INFORMATION& info);

}  // namespace sfx
