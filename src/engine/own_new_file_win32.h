#pragma once
// A file of ours made at a name in a folder that others may write (the log of /LOG, the lock of
// a destination), where anything may have been planted at that name.
#include <windows.h>

#include <string>
#include <string_view>

#include "base/unique_handle_win32.h"

namespace sfx {

// Creates Path anew with CREATE_NEW, which follows nothing, with Access, Share and Flags. What
// stands at the name is removed first as a name only (one name of a hard-linked file, a file
// left by a run that was ended), and only when it leads where its name says: a symbolic link,
// which some systems open as the file it leads to, is refused ("It is a link to another file").
// Raises "<What> "<Path>". <reason>" carrying the system's code.
UniqueHandle CreateOwnFile(const std::wstring& path, DWORD access, DWORD share, DWORD flags, std::string_view what);

}  // namespace sfx
