#include "flow/program_folder_win32.h"

#include <windows.h>

#include <vector>

namespace sfx {
namespace {
std::string program_folder;
}

std::string ModuleFolder(unsigned buffer_size) {
  std::vector<char> buffer(buffer_size, '\0');
  DWORD length = GetModuleFileNameA(nullptr, buffer.data(), buffer_size);
  // A name that did not fit comes back cut, ending before the terminator.
  std::string name(buffer.data(), length < buffer_size ? length : buffer_size - 1);
  std::size_t slash = name.find_last_of('\\');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

const std::string& ProgramFolder() { return program_folder; }

void DetermineProgramFolder() { program_folder = ModuleFolder(261); }

}  // namespace sfx
