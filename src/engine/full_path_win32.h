#pragma once
// Paths made absolute by the system.
#include <windows.h>

#include <string>
#include <string_view>

namespace sfx {

// Path made absolute against the current folder; Path itself when the system cannot do it.
std::wstring FullPathName(const std::wstring& path);
// FullPathName in UTF-8, as messages show it.
std::string FullPathForMessages(const std::wstring& path);

// "C:\a" as "\\?\C:\a", "\\server\share\a" as "\\?\UNC\server\share\a" (Prefix "\\?\"), or with the
// system's own prefix "\??\" that a rename takes: no length limit and no second reading of
// the path by the system.
std::wstring PrefixedPath(const std::wstring& full, std::wstring_view prefix);

// Where an open handle leads, as the system names it ("\\?\" form); empty when it cannot say.
std::wstring FinalPath(HANDLE handle);

// A path the wide calls took ("\\?\" prefix and all) as the user knows it, without the prefix.
std::wstring WithoutLongPrefix(std::wstring_view path);

// A path the wide calls took ("\\?\" prefix and all) without the prefix, in UTF-8, as messages
// show it.
std::string PathForMessages(std::wstring_view path);

}  // namespace sfx
