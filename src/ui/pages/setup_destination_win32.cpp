/*
 * Works out the folder that the setup page first offers, and tests whether a path is an existing
 * folder.
 */
#include "ui/pages/setup_destination_win32.h"

#include <windows.h>

#include "base/program_folder_win32.h"
#include "base/text.h"
#include "engine/package_names_win32.h"
#include "engine/target_path_win32.h"

namespace sfx {

std::wstring InitialDestination(const TUpdateFile& update) {
  // A DefaultDir of only spaces counts as blank.
  if (Trim(update.DefaultDir).empty()) return ProgramFolder();
  return ExpandPathMacros(PackageName(update, update.DefaultDir));
}

bool IsExistingFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // Fails for a missing path and for a file that is not a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace sfx
