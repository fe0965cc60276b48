#pragma once
// The path macros and target paths with the machine's own folders.
#include <string>
#include <string_view>

#include "engine/target_path.h"

namespace sfx {

// Asks the system for its system directory and for the running executable's file name at
// every call of a lookup; nothing is cached.
PathLookups SystemPathLookups();

std::wstring ExpandPathMacros(std::wstring_view text);
std::wstring ResolveTargetPath(std::wstring_view destination_folder, std::wstring_view path,
                               std::wstring_view origin_name);
// The text rules, then the system's reading of the path: it must name something below the
// destination, or (for an empty name) the destination itself, which is no file.
std::wstring ResolveContainedTargetPath(std::wstring_view destination_folder, std::wstring_view path,
                                        std::wstring_view origin_name);

}  // namespace sfx
