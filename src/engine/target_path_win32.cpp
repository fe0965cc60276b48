#include "engine/target_path_win32.h"

#include <windows.h>

#include "base/path_text.h"
#include "base/program_folder_win32.h"
#include "engine/folder_containment_win32.h"

namespace sfx {
namespace {

constexpr UINT kSystemDirectoryBuffer = 261;
constexpr unsigned kModuleFileNameBuffer = 512;

std::wstring SystemDirectory() {
  wchar_t buffer[kSystemDirectoryBuffer] = {};
  UINT length = GetSystemDirectoryW(buffer, kSystemDirectoryBuffer);
  if (length >= kSystemDirectoryBuffer) length = 0;  // did not fit: nothing usable was written
  return std::wstring(buffer, length);
}

std::wstring InstallerFolder() { return ModuleFolder(kModuleFileNameBuffer); }

}  // namespace

PathLookups SystemPathLookups() { return {.SystemDirectory = SystemDirectory, .ProgramFolder = InstallerFolder}; }

std::wstring ExpandPathMacros(std::wstring_view text) { return ExpandPathMacros(text, SystemPathLookups()); }

std::wstring ResolveTargetPath(std::wstring_view destination_folder, std::wstring_view path,
                               std::wstring_view origin_name) {
  return ResolveTargetPath(destination_folder, path, origin_name, SystemPathLookups());
}

std::wstring ResolveContainedTargetPath(std::wstring_view destination_folder, std::wstring_view path,
                                        std::wstring_view origin_name) {
  const PathLookups lookups = SystemPathLookups();
  std::wstring resolved = ResolveContainedTargetPath(destination_folder, path, origin_name, lookups);
  // The text rules cannot know all that the system does to a path (device names, trailing
  // dots and blanks): where it leads is the system's answer.
  const std::wstring folder = WithTrailingBackslash(destination_folder);
  // An empty name leads to the destination itself: no file, and not outside either.
  if (!LiesBelowFolder(resolved, folder) && !NamesTheFolder(resolved, folder)) {
    RefuseOutsideDestination(resolved);
  }
  return resolved;
}

}  // namespace sfx
