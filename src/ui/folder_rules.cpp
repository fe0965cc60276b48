#include "ui/folder_rules.h"

namespace sfx {

std::string NormaliseInitialFolder(std::string_view folder) {
  std::string_view rest = folder;
  if (rest.ends_with('\\')) rest.remove_suffix(1);
  if (rest.ends_with(':')) {
    std::string root(folder);
    if (!root.ends_with('\\')) root.push_back('\\');
    return root;
  }
  return std::string(rest);
}

std::string ChosenFolderResult(std::string_view path) {
  std::string result(path);
  if (!result.empty() && !result.ends_with('\\')) result.push_back('\\');
  return result;
}

}  // namespace sfx
