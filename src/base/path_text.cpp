/*
 * Finds backslashes and dots in wide paths by plain search, with no code-page rules.
 */
#include "base/path_text.h"

namespace sfx {

bool EndsWithBackslash(std::wstring_view text) { return text.ends_with(L'\\'); }

std::wstring WithTrailingBackslash(std::wstring_view folder) {
  std::wstring result(folder);
  if (!EndsWithBackslash(folder)) result.push_back(L'\\');
  return result;
}

std::wstring_view FolderOfPath(std::wstring_view path) {
  const std::size_t last = path.rfind(L'\\');
  // For L"C:\a\b.txt" the last backslash is at 4, giving L"C:\a\".
  return last == std::wstring_view::npos ? std::wstring_view() : path.substr(0, last + 1);
}

std::wstring WithExtension(std::wstring_view file_name, std::wstring_view extension) {
  // With no dot rfind gives npos, and substr(0, npos) keeps the whole name, so Extension is
  // appended.
  std::wstring result(file_name.substr(0, file_name.rfind(L'.')));
  result += extension;
  return result;
}

}  // namespace sfx
