#pragma once
// The one conversion of interface texts for the screen. Every text the interface shows is a
// byte string; it is shown through the wide-character calls, read in the code page of the
// interface language: CP1251 while the interface is Russian (so Russian reads right whatever
// the system's ANSI code page), the system's ANSI code page while it is English.
// Paths and the system's messages are no interface texts: they come in UTF-8 (TextSource::System).
#include <windows.h>

#include <string>
#include <string_view>

#include "base/mixed_text.h"
#include "base/wide_text_win32.h"

namespace sfx {

inline constexpr UINT kRussianCodePage = 1251;

// The code page in which interface texts are read now.
UINT DisplayCodePage();

std::wstring ToDisplayText(std::string_view text);
// Each piece in its own encoding (interface pieces as above, system pieces in UTF-8), joined
// after conversion.
std::wstring ToDisplayText(const MixedText& text);
std::string FromDisplayText(std::wstring_view text);

}  // namespace sfx
