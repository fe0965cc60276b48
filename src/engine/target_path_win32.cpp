#include "engine/target_path_win32.h"

#include <windows.h>

#include "base/lead_bytes_win32.h"
#include "base/path_text.h"
#include "engine/folder_containment_win32.h"
#include "base/program_folder_win32.h"

namespace sfx {
namespace {

constexpr DWORD kSystemDirectoryBuffer = 261;
constexpr DWORD kModuleFileNameBuffer = 512;

std::string SystemDirectory() {
  char buffer[kSystemDirectoryBuffer] = {};
  UINT length = GetSystemDirectoryA(buffer, kSystemDirectoryBuffer);
  if (length >= kSystemDirectoryBuffer) length = 0;  // did not fit: nothing usable was written
  return std::string(buffer, length);
}

std::string InstallerFolder() { return ModuleFolder(kModuleFileNameBuffer); }

}  // namespace

PathLookups SystemPathLookups() {
  return {.SystemDirectory = SystemDirectory, .ProgramFolder = InstallerFolder, .CodePage = SystemLeadBytes()};
}

std::string ExpandPathMacros(std::string_view text) { return ExpandPathMacros(text, SystemPathLookups()); }

std::string ResolveTargetPath(std::string_view destination_folder, std::string_view path,
                              std::string_view origin_name) {
  return ResolveTargetPath(destination_folder, path, origin_name, SystemPathLookups());
}

std::string ResolveContainedTargetPath(std::string_view destination_folder, std::string_view path,
                                       std::string_view origin_name) {
  PathLookups lookups = SystemPathLookups();
  std::string resolved = ResolveContainedTargetPath(destination_folder, path, origin_name, lookups);
  // The text rules cannot know all that the system does to a path (characters that take in a
  // separator, device names, trailing dots and blanks): where it leads is the system's answer.
  const std::string folder = WithTrailingBackslash(destination_folder, lookups.CodePage);
  // An empty name leads to the destination itself: no file, and not outside either.
  if (!LiesBelowFolder(resolved, folder) && !NamesTheFolder(resolved, folder)) {
    RefuseOutsideDestination(resolved);
  }
  return resolved;
}

}  // namespace sfx
