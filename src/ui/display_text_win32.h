#pragma once
// The one conversion of interface texts for the screen. Every text the interface shows is a
// byte string; it is shown through the wide-character calls, read in the code page of the
// interface language: CP1251 while the interface is Russian (so Russian reads right whatever
// the system's ANSI code page), the system's ANSI code page while it is English.
// File-system paths are not interface texts: they keep the ANSI calls and the system code page.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "base/mixed_text.h"

namespace sfx {

inline constexpr UINT kRussianCodePage = 1251;

// The code page in which interface texts are read now.
UINT DisplayCodePage();

std::wstring ToDisplayText(std::string_view text);
// Each piece in its own code page (interface pieces as above, system pieces in the system's
// ANSI code page), joined after conversion.
std::wstring ToDisplayText(const MixedText& text);
std::string FromDisplayText(std::wstring_view text);

// Conversions in an explicit code page (CP_ACP for paths).
std::wstring Widen(std::string_view text, UINT code_page);
std::string Narrow(std::wstring_view text, UINT code_page);
// Text in Code page exactly as it stands, or nothing when a character has no form of its own
// there. The plain conversion puts a look-alike in its place (a full-width Ａ becomes A, a
// full-width reverse solidus a backslash), so a path converted that way can name another
// file or folder than the one the user chose.
std::optional<std::string> NarrowExactly(std::wstring_view text, UINT code_page);

}  // namespace sfx
