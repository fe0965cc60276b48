#include "base/program_folder_win32.h"

#include <windows.h>

#include <vector>

#include "base/lead_bytes_win32.h"
#include "base/path_text.h"

namespace sfx {
namespace {
std::string program_folder;
}

std::string ModuleFolder(unsigned buffer_size) {
  std::vector<char> buffer(buffer_size, '\0');
  DWORD length = GetModuleFileNameA(nullptr, buffer.data(), buffer_size);
  // A name that did not fit comes back cut, ending before the terminator.
  std::string name(buffer.data(), length < buffer_size ? length : buffer_size - 1);
  return std::string(FolderOfPath(name, SystemLeadBytes()));
}

std::string ModuleFileName() {
  for (DWORD size = MAX_PATH;; size *= 2) {
    std::vector<char> buffer(size, '\0');
    const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), size);
    if (length < size) return std::string(buffer.data(), length);
  }
}

const std::string& ProgramFolder() { return program_folder; }

void DetermineProgramFolder() { program_folder = ModuleFolder(261); }

}  // namespace sfx
