/*
 * Converts paths between the forms the system and the user see: made absolute by GetFullPathNameW,
 * prefixed for long-path calls, read back from a handle, and stripped to the plain form for UTF-8
 * messages. A conversion that fails falls back to the given path or to an empty string instead of
 * raising.
 */
#include "engine/full_path_win32.h"

#include <windows.h>

#include <vector>

#include "base/utf8_text.h"

namespace sfx {

std::wstring FullPathName(const std::wstring& path) {
  DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::vector<wchar_t> buffer(needed);
  DWORD length = GetFullPathNameW(path.c_str(), needed, buffer.data(), nullptr);
  if (length == 0 || length >= needed) return path;
  return std::wstring(buffer.data(), length);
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
    // A length below the buffer size is the copied path without its terminator; otherwise it is
    // the size needed, so the buffer grows and the call repeats.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);
  }
}

std::wstring WithoutLongPrefix(std::wstring_view path) {
  // "\\?\UNC\server\share" is "\\server\share", as the user knows it.
  const bool unc = path.starts_with(L"\\\\?\\UNC\\");
  if (path.starts_with(L"\\\\?\\")) path.remove_prefix(unc ? 6 : 4);
  std::wstring plain(path);
  if (unc) plain[0] = L'\\';
  return plain;
}

std::string PathForMessages(std::wstring_view path) { return Utf8(WithoutLongPrefix(path)); }

std::string FullPathForMessages(const std::wstring& path) { return Utf8(FullPathName(path)); }

}  // namespace sfx
