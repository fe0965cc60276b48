#pragma once
// Paths made absolute by the system.
#include <string>
#include <string_view>

namespace sfx {

// Path made absolute against the current folder; Path itself when the system cannot do it.
std::string FullPathName(const std::string& path);

// A path the wide calls took ("\\?\" prefix and all) back in the system code page, as messages
// show it; it came from there, so nothing is lost.
std::string PathForMessages(std::wstring_view path);

}  // namespace sfx
