#pragma once
// The system's reasons for failures, in the program's own message texts.
#include <windows.h>

#include <string>

namespace sfx {

// The system's message text for Code in UTF-8, without trailing blanks and full stops.
std::string SystemErrorText(DWORD code);

// "System Error.  Code: %d.\r\n%s" with Code and its text, or "A call to an OS function failed"
// when Code is 0.
std::string SystemErrorMessage(DWORD code);

// Raises SystemErrorMessage of Code as an Error.
[[noreturn]] void ThrowSystemError(DWORD code);
[[noreturn]] inline void ThrowLastSystemError() { ThrowSystemError(GetLastError()); }

}  // namespace sfx
