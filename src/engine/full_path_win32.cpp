#include "engine/full_path_win32.h"

#include <windows.h>

#include <vector>

namespace sfx {

std::string FullPathName(const std::string& path) {
  DWORD needed = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::vector<char> buffer(needed);
  DWORD length = GetFullPathNameA(path.c_str(), needed, buffer.data(), nullptr);
  if (length == 0 || length >= needed) return path;
  return std::string(buffer.data(), length);
}

}  // namespace sfx
