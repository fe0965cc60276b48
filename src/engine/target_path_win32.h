#pragma once
// The path macros and target paths with the machine's own folders.
#include <string>
#include <string_view>

#include "engine/target_path.h"

namespace sfx {

// Asks the system for its system directory and for the running executable's file name at
// every call of a lookup; nothing is cached.
PathLookups SystemPathLookups();

std::string ExpandPathMacros(std::string_view text);
std::string ResolveTargetPath(std::string_view destination_folder, std::string_view path,
                              std::string_view origin_name);
// The text rules, then the system's reading of the path: it must name something below the
// destination, or (for an empty name) the destination itself, which is no file.
std::string ResolveContainedTargetPath(std::string_view destination_folder, std::string_view path,
                                       std::string_view origin_name);

}  // namespace sfx
