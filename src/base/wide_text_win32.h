#pragma once
// Conversions between byte strings in a code page and the wide strings the system's calls take.
#include <windows.h>

#include <string>
#include <string_view>

namespace sfx {

std::wstring Widen(std::string_view text, UINT code_page);
std::string Narrow(std::wstring_view text, UINT code_page);

}  // namespace sfx
