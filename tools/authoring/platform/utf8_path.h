#pragma once
// The tools keep every path as UTF-8 text: sfxpack runs with UTF-8 as its code page on Windows
// too, and the manifest is UTF-8. The library's path type reads a plain char string in the
// system's own way (on Windows, not as UTF-8), so text and paths cross over only here.
#include <filesystem>
#include <string>
#include <string_view>

namespace sfx {

std::filesystem::path PathOfText(std::string_view utf8);
// With the system's separators, and with '/' (the manifest's and the listing's).
std::string TextOfPath(const std::filesystem::path& path);
std::string GenericTextOfPath(const std::filesystem::path& path);

}  // namespace sfx
