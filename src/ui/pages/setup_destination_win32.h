#pragma once
// The destination folder as the setup page offers and checks it; a run without pages resolves
// it the same way.
#include <string>

#include "package/update_file.h"

namespace sfx {

// ExpandPathMacros of DefaultDir (read in the package's code page for names) as it stands when
// DefaultDir is not blank, else the program's folder.
std::wstring InitialDestination(const TUpdateFile& update);

// True when Path names an existing folder (a file of that name does not count).
bool IsExistingFolder(const std::wstring& path);

}  // namespace sfx
