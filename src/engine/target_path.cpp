/*
 * Builds a target's path from the destination folder, the item's folder text and its file name,
 * expanding a leading path macro. It also checks by text alone whether the result stays inside the
 * destination. MatchMacro backs both macro functions. ResolveContainedTargetPath calls
 * ResolveTargetPath, then refuses a macro, a join into a UNC root, or any climb that EscapesFolder
 * finds, through RefuseOutsideDestination.
 */
#include "engine/target_path.h"

#include <array>

#include "base/error.h"
#include "base/path_text.h"
#include "base/utf8_text.h"

namespace sfx {
namespace {

enum class Macro { Drive, SetDir, Path };

struct MacroWord {
  std::wstring_view Word;  // with its trailing backslash: the bare word does not match
  Macro Kind;
};

constexpr std::array<MacroWord, 3> kMacros = {{
    {L"$DRIVE$\\", Macro::Drive},
    {L"$SETDIR$\\", Macro::SetDir},
    {L"$PATH$\\", Macro::Path},
}};

// Only ASCII letters fold, so any other character must match exactly.
constexpr wchar_t LowerAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }

// A blank is any character with code 0 to 32.
std::wstring_view Trim(std::wstring_view text) {
  while (!text.empty() && static_cast<unsigned>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

// A prefix test: "$path$\x" matches Path, while "$PATH$" without its backslash matches nothing.
const MacroWord* MatchMacro(std::wstring_view text) {
  for (const auto& macro : kMacros) {
    if (text.size() < macro.Word.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < macro.Word.size() && same; ++i) same = LowerAscii(text[i]) == LowerAscii(macro.Word[i]);
    if (same) return &macro;
  }
  return nullptr;
}

// Drive letter, colon and backslash of the system directory.
std::wstring SystemDriveRoot(const PathLookups& lookups) {
  // E.g. "C:\Windows\System32" gives "C:\".
  return WithTrailingBackslash(lookups.SystemDirectory()).substr(0, 3);
}

constexpr bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The system treats these as the parent folder, trailing dots and blanks included.
bool IsParentComponent(std::wstring_view component) {
  // "..", "..." and ".. ." count as the parent; "..a" does not.
  if (component.size() < 2 || component[0] != L'.' || component[1] != L'.') return false;
  return component.find_first_not_of(L". ") == std::wstring_view::npos;
}

bool IsDriveDesignator(std::wstring_view component) {
  // Any component whose first character is a letter and whose second is a colon counts, so "c:x"
  // does too.
  if (component.size() < 2 || component[1] != L':') return false;
  const wchar_t letter = LowerAscii(component[0]);
  return letter >= L'a' && letter <= L'z';
}

// True when Below, appended to a folder, names something outside that folder.
bool EscapesFolder(std::wstring_view below) {
  // Two leading separators start a UNC root ("\\server\share") wherever they stand.
  if (below.size() >= 2 && IsSeparator(below[0]) && IsSeparator(below[1])) return true;
  // Depth counts the folders entered. E.g. "a\..\..\b": "a" gives 1, the first ".." gives 0, the
  // second gives -1, and the path escapes.
  int depth = 0;
  std::size_t start = 0;
  // The bound includes the end, so the last component is looked at as well, even when a trailing
  // separator leaves it empty.
  while (start <= below.size()) {
    std::size_t end = start;
    while (end < below.size() && !IsSeparator(below[end])) ++end;
    const std::wstring_view component = below.substr(start, end - start);
    if (IsDriveDesignator(component)) return true;
    if (IsParentComponent(component)) {
      if (--depth < 0) return true;
    } else if (!component.empty() && component != L".") {
      ++depth;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

bool StartsWithPathMacro(std::wstring_view text) { return MatchMacro(text) != nullptr; }

std::wstring ExpandPathMacros(std::wstring_view text, const PathLookups& lookups) {
  const MacroWord* macro = MatchMacro(text);
  if (macro == nullptr) return std::wstring(text);
  const std::wstring_view rest = text.substr(macro->Word.size());
  switch (macro->Kind) {
    case Macro::Drive:
      return SystemDriveRoot(lookups) + std::wstring(rest);
    case Macro::SetDir:
      return SystemDriveRoot(lookups) + L"Program Files\\" + std::wstring(rest);
    case Macro::Path:
      return lookups.ProgramFolder() + std::wstring(rest);
  }
  return std::wstring(text);
}

std::wstring ResolveTargetPath(std::wstring_view destination_folder, std::wstring_view path,
                               std::wstring_view origin_name, const PathLookups& lookups) {
  std::wstring result = WithTrailingBackslash(destination_folder);
  std::wstring sub(Trim(path));
  // A lone backslash stands for the destination itself.
  if (sub == L"\\") sub.clear();
  if (StartsWithPathMacro(sub)) sub = ExpandPathMacros(sub, lookups);
  if (!sub.empty()) {
    // One leading backslash is dropped so that the folder text joins below the destination; e.g. "
    // \sub " under "D:\App" gives "D:\App\sub\", then the name.
    if (sub.front() == L'\\') sub.erase(0, 1);
    sub = std::wstring(Trim(sub));
    if (!sub.empty()) result += WithTrailingBackslash(sub);
  }
  result += origin_name;
  return result;
}

std::wstring ResolveContainedTargetPath(std::wstring_view destination_folder, std::wstring_view path,
                                        std::wstring_view origin_name, const PathLookups& lookups) {
  std::wstring resolved = ResolveTargetPath(destination_folder, path, origin_name, lookups);
  const std::wstring folder = WithTrailingBackslash(destination_folder);
  // An empty destination gives the folder "\": one more leading separator below it would
  // turn the whole path into a UNC root.
  const bool joins_into_unc = folder == L"\\" && resolved.size() > 1 && IsSeparator(resolved[1]);
  // Macro text is refused even though it expands. The other tests read only what lies past the
  // destination folder, which is where the resolved path always begins.
  if (StartsWithPathMacro(Trim(path)) || joins_into_unc ||
      EscapesFolder(std::wstring_view(resolved).substr(folder.size()))) {
    RefuseOutsideDestination(resolved);
  }
  return resolved;
}

void RefuseOutsideDestination(std::wstring_view resolved) {
  throw Error("Target is outside the destination folder: " + Utf8(resolved));
}

}  // namespace sfx
