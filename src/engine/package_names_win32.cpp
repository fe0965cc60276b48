/*
 * Converts package names to wide strings in the package's code page, and resolves an item's target
 * beneath the destination from its path and origin name.
 */
#include "engine/package_names_win32.h"

#include "base/wide_text_win32.h"
#include "engine/target_path_win32.h"

namespace sfx {

std::wstring PackageName(const TUpdateFile& update, std::string_view name) {
  // The package's own code page is used, never the system's.
  return Widen(name, update.NamesCodePage());
}

std::wstring ItemTargetPath(const TUpdateFile& update, const std::wstring& destination, const TFileItem& item) {
  return ResolveContainedTargetPath(destination, PackageName(update, item.Path), PackageName(update, item.OriginName));
}

}  // namespace sfx
