#include "engine/target_path.h"

#include <array>

#include "base/error.h"
#include "base/path_text.h"
#include "base/text.h"

namespace sfx {
namespace {

enum class Macro { Drive, SetDir, Path };

struct MacroWord {
  std::string_view Word;  // with its trailing backslash: the bare word does not match
  Macro Kind;
};

constexpr std::array<MacroWord, 3> kMacros = {{
    {"$DRIVE$\\", Macro::Drive},
    {"$SETDIR$\\", Macro::SetDir},
    {"$PATH$\\", Macro::Path},
}};

const MacroWord* MatchMacro(std::string_view text) {
  for (const auto& macro : kMacros) {
    if (StartsWithAscii(text, macro.Word)) return &macro;
  }
  return nullptr;
}

// Drive letter, colon and backslash of the system directory.
std::string SystemDriveRoot(const PathLookups& lookups) {
  return WithTrailingBackslash(lookups.SystemDirectory(), lookups.CodePage).substr(0, 3);
}

constexpr bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The system treats these as the parent folder, trailing dots and blanks included.
bool IsParentComponent(std::string_view component) {
  if (component.size() < 2 || component[0] != '.' || component[1] != '.') return false;
  return component.find_first_not_of(". ") == std::string_view::npos;
}

bool IsDriveDesignator(std::string_view component) {
  if (component.size() < 2 || component[1] != ':') return false;
  char letter = LowerAscii(component[0]);
  return letter >= 'a' && letter <= 'z';
}

// True when Below, appended to a folder, names something outside that folder. Components are
// split as the system splits them: a separator byte that ends a double-byte character is part
// of a name, so "\x95\\x\\..\\.." climbs two folders in code page 932.
bool EscapesFolder(std::string_view below, const LeadBytes& lead_bytes) {
  // Two leading separators start a UNC root ("\\server\share") wherever they stand.
  if (below.size() >= 2 && IsSeparator(below[0]) && IsSeparator(below[1])) return true;
  int depth = 0;
  std::size_t start = 0;
  while (start <= below.size()) {
    std::size_t end = start;
    while (end < below.size() && !IsSeparator(below[end])) end += lead_bytes.CharSize(below, end);
    std::string_view component = below.substr(start, end - start);
    if (IsDriveDesignator(component)) return true;
    if (IsParentComponent(component)) {
      if (--depth < 0) return true;
    } else if (!component.empty() && component != ".") {
      ++depth;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

bool StartsWithPathMacro(std::string_view text) { return MatchMacro(text) != nullptr; }

std::string ExpandPathMacros(std::string_view text, const PathLookups& lookups) {
  const MacroWord* macro = MatchMacro(text);
  if (macro == nullptr) return std::string(text);
  std::string_view rest = text.substr(macro->Word.size());
  switch (macro->Kind) {
    case Macro::Drive:
      return SystemDriveRoot(lookups) + std::string(rest);
    case Macro::SetDir:
      return SystemDriveRoot(lookups) + "Program Files\\" + std::string(rest);
    case Macro::Path:
      return lookups.ProgramFolder() + std::string(rest);
  }
  return std::string(text);
}

std::string ResolveTargetPath(std::string_view destination_folder, std::string_view path,
                              std::string_view origin_name, const PathLookups& lookups) {
  std::string result = WithTrailingBackslash(destination_folder, lookups.CodePage);
  std::string sub(Trim(path));
  if (sub == "\\") sub.clear();
  if (StartsWithPathMacro(sub)) sub = ExpandPathMacros(sub, lookups);
  if (!sub.empty()) {
    if (sub.front() == '\\') sub.erase(0, 1);
    sub = std::string(Trim(sub));
    if (!sub.empty()) result += WithTrailingBackslash(sub, lookups.CodePage);
  }
  result += origin_name;
  return result;
}

std::string ResolveContainedTargetPath(std::string_view destination_folder, std::string_view path,
                                       std::string_view origin_name, const PathLookups& lookups) {
  std::string resolved = ResolveTargetPath(destination_folder, path, origin_name, lookups);
  std::string folder = WithTrailingBackslash(destination_folder, lookups.CodePage);
  // A destination that ends with a lone lead byte takes the appended backslash as the second
  // byte of a character: the item's path then continues the destination's last name.
  bool joins_last_name = !EndsWithBackslash(folder, lookups.CodePage);
  // An empty destination gives the folder "\": one more leading separator below it would
  // turn the whole path into a UNC root.
  bool joins_into_unc = folder == "\\" && resolved.size() > 1 && IsSeparator(resolved[1]);
  if (StartsWithPathMacro(Trim(path)) || joins_last_name || joins_into_unc ||
      EscapesFolder(std::string_view(resolved).substr(folder.size()), lookups.CodePage)) {
    RefuseOutsideDestination(resolved);
  }
  return resolved;
}

void RefuseOutsideDestination(const std::string& resolved) {
  throw Error("Target is outside the destination folder: " + resolved);
}

}  // namespace sfx
