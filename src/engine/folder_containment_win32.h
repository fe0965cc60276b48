#pragma once
// Whether a path leads below a folder as the system itself reads both.
#include <optional>
#include <string>
#include <string_view>

namespace sfx {

// True when the system, reading Target in its ANSI code page and making it absolute, names
// something strictly below Folder made absolute the same way (letters compared without case,
// as the file system compares them). Text that is not valid in the code page is never below:
// the ANSI calls that later open the path could read it differently.
bool LiesBelowFolder(std::string_view target, std::string_view folder);

// True when Target, made absolute as above, is Folder itself: an item with an empty name.
bool NamesTheFolder(std::string_view target, std::string_view folder);

// Path read in the system's ANSI code page and made absolute by the system; nothing when the
// text is not valid in the code page or the system cannot make it absolute.
std::optional<std::wstring> SystemFullPath(std::string_view path);

}  // namespace sfx
