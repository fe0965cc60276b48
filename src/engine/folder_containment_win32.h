#pragma once
// Whether a path leads below a folder as the system itself reads both.
#include <optional>
#include <string>
#include <string_view>

namespace sfx {

// True when the system, making Target absolute, names something strictly below Folder made
// absolute the same way (letters compared without case, as the file system compares them).
bool LiesBelowFolder(const std::wstring& target, const std::wstring& folder);

// True when Target, made absolute as above, is Folder itself: an item with an empty name.
bool NamesTheFolder(const std::wstring& target, const std::wstring& folder);

// Path made absolute by the system; nothing when it is empty, longer than the wide calls take,
// or the system cannot make it absolute.
std::optional<std::wstring> SystemFullPath(const std::wstring& path);

}  // namespace sfx
