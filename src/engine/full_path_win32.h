#pragma once
// Paths made absolute by the system.
#include <windows.h>

#include <string>
#include <string_view>

namespace sfx {

// Path made absolute against the current folder; Path itself when the system cannot do it.
std::string FullPathName(const std::string& path);

// "C:\a" as "\\?\C:\a", "\\server\share\a" as "\\?\UNC\server\share\a" (Prefix "\\?\"), or with the
// system's own prefix "\??\" that a rename takes: no length limit and no second reading of
// the path by the system.
std::wstring PrefixedPath(const std::wstring& full, std::wstring_view prefix);

// Where an open handle leads, as the system names it ("\\?\" form); empty when it cannot say.
std::wstring FinalPath(HANDLE handle);

// A path the wide calls took ("\\?\" prefix and all) back in the system code page, as messages
// show it and the ANSI calls take it; it came from there, so nothing is lost.
std::string PathForMessages(std::wstring_view path);

}  // namespace sfx
