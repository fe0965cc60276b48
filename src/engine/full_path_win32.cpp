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

std::wstring PrefixedPath(const std::wstring& full, std::wstring_view prefix) {
  if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) return full;
  if (full.starts_with(L"\\\\")) return std::wstring(prefix) + L"UNC\\" + full.substr(2);
  return std::wstring(prefix) + full;
}

std::wstring FinalPath(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);
  }
}

std::string PathForMessages(std::wstring_view path) {
  // "\\?\UNC\server\share" is "\\server\share", as the ANSI calls take it.
  const bool unc = path.starts_with(L"\\\\?\\UNC\\");
  if (path.starts_with(L"\\\\?\\")) path.remove_prefix(unc ? 6 : 4);
  const int size = static_cast<int>(path.size());
  const int length = WideCharToMultiByte(CP_ACP, 0, path.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, path.data(), size, text.data(), length, nullptr, nullptr);
  if (unc) text[0] = '\\';
  return text;
}

}  // namespace sfx
