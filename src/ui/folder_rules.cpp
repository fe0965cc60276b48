#include "ui/folder_rules.h"

#include "base/path_text.h"

namespace sfx {

std::string NormaliseInitialFolder(std::string_view folder, const LeadBytes& lead_bytes) {
  std::string_view rest = folder;
  if (EndsWithBackslash(rest, lead_bytes)) rest.remove_suffix(1);
  // a bare drive keeps its root
  if (LastCharacter(rest, lead_bytes) == ":") return WithTrailingBackslash(folder, lead_bytes);
  return std::string(rest);
}

std::string ChosenFolderResult(std::string_view path, const LeadBytes& lead_bytes) {
  return path.empty() ? std::string() : WithTrailingBackslash(path, lead_bytes);
}

}  // namespace sfx
