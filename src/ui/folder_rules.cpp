/*
 * Adjusts folder text around the shell's browser: one trailing backslash is trimmed for
 * preselection and one is ensured on what it returns.
 */
#include "ui/folder_rules.h"

#include "base/path_text.h"

namespace sfx {

std::wstring NormaliseInitialFolder(std::wstring_view folder) {
  std::wstring_view rest = folder;
  if (EndsWithBackslash(rest)) rest.remove_suffix(1);
  // a bare drive keeps its root
  if (rest.ends_with(L':')) return WithTrailingBackslash(folder);
  return std::wstring(rest);
}

std::wstring ChosenFolderResult(std::wstring_view path) {
  return path.empty() ? std::wstring() : WithTrailingBackslash(path);
}

}  // namespace sfx
