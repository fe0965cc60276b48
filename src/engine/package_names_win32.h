#pragma once
// The names a package gives (its items' folders and files, its destination) as the system's
// wide calls take them: read in the package's own code page (TUpdateFile::NamesCodePage),
// never in the system's, so that a name reaches the same file on every Windows.
#include <string>
#include <string_view>

#include "package/update_file.h"

namespace sfx {

std::wstring PackageName(const TUpdateFile& update, std::string_view name);

// The item's target below Destination, with the checks of ResolveContainedTargetPath.
std::wstring ItemTargetPath(const TUpdateFile& update, const std::wstring& destination, const TFileItem& item);

}  // namespace sfx
