/*
 * Compares paths only after GetFullPathNameW has made them absolute, so the system resolves
 * relative parts such as ".." before any comparison, and letters are compared ordinally without
 * case. SystemFullPath is the shared first step, and a path it cannot resolve makes both tests
 * false.
 */
#include "engine/folder_containment_win32.h"

#include <windows.h>

#include <optional>
#include <string>

namespace sfx {
namespace {

// The longest path the wide calls accept.
constexpr std::size_t kMaxWidePath = 32767;

}  // namespace

std::optional<std::wstring> SystemFullPath(const std::wstring& path) {
  if (path.empty() || path.size() > kMaxWidePath) return std::nullopt;
  DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return std::nullopt;
  std::wstring full(needed, L'\0');
  DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  // A result not below the buffer size means the path did not fit, and the path is refused rather
  // than retried.
  if (length == 0 || length >= needed) return std::nullopt;
  full.resize(length);
  return full;
}

bool NamesTheFolder(const std::wstring& target, const std::wstring& folder) {
  std::optional<std::wstring> full_target = SystemFullPath(target);
  std::optional<std::wstring> full_folder = SystemFullPath(folder);
  if (!full_target || !full_folder) return false;
  std::wstring_view a = *full_target;
  std::wstring_view b = *full_folder;
  while (a.ends_with(L'\\')) a.remove_suffix(1);
  while (b.ends_with(L'\\')) b.remove_suffix(1);
  return a.size() == b.size() &&
         CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
             CSTR_EQUAL;
}

bool LiesBelowFolder(const std::wstring& target, const std::wstring& folder) {
  std::optional<std::wstring> full_target = SystemFullPath(target);
  std::optional<std::wstring> full_folder = SystemFullPath(folder);
  if (!full_target || !full_folder) return false;
  std::wstring_view base = *full_folder;
  while (base.ends_with(L'\\')) base.remove_suffix(1);
  // Below means a separator right after the folder and a name after that: "C:\App" holds
  // neither "C:\App" itself nor "C:\Apple\a.exe".
  std::wstring_view below = *full_target;
  // The size test also needs a character after the separator: for folder "C:\App" (6 characters),
  // "C:\App\" fails, while "C:\App\a" passes once its first 6 letters match.
  if (below.size() <= base.size() + 1 || below[base.size()] != L'\\') return false;
  int base_length = static_cast<int>(base.size());
  return CompareStringOrdinal(below.data(), base_length, base.data(), base_length, TRUE) == CSTR_EQUAL;
}

}  // namespace sfx
