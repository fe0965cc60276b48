#include "ui/folder_rules.h"

#include "base/text.h"

namespace sfx {

std::string NormaliseInitialFolder(std::string_view folder) {
  std::string_view rest = folder;
  if (rest.ends_with('\\')) rest.remove_suffix(1);
  if (rest.ends_with(':')) return WithTrailingBackslash(folder);  // a bare drive keeps its root
  return std::string(rest);
}

std::string ChosenFolderResult(std::string_view path) {
  return path.empty() ? std::string() : WithTrailingBackslash(path);
}

}  // namespace sfx
