/*
 * Asks the system for the running module's path: one call with a fixed buffer for the folder, and
 * a growing buffer for the full name. DetermineProgramFolder stores the folder once, and
 * ProgramFolder returns that stored value afterwards.
 */
#include "base/program_folder_win32.h"

#include <windows.h>

#include <vector>

#include "base/path_text.h"

namespace sfx {
namespace {
std::wstring program_folder;
}

std::wstring ModuleFolder(unsigned buffer_size) {
  std::vector<wchar_t> buffer(buffer_size, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, buffer.data(), buffer_size);
  // A name that did not fit comes back cut, ending before the terminator.
  std::wstring name(buffer.data(), length < buffer_size ? length : buffer_size - 1);
  return std::wstring(FolderOfPath(name));
}

std::wstring ModuleFileName() {
  for (DWORD size = MAX_PATH;; size *= 2) {
    std::vector<wchar_t> buffer(size, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
    // A length equal to Size means the name was cut, so the loop retries with twice the buffer.
    if (length < size) return std::wstring(buffer.data(), length);
  }
}

const std::wstring& ProgramFolder() { return program_folder; }

void DetermineProgramFolder() { program_folder = ModuleFolder(261); }

}  // namespace sfx
