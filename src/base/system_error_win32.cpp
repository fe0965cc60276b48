/*
 * Turns a system error code into the program's message: the system's text is fetched in UTF-16,
 * converted to UTF-8, trimmed, and placed after the code; ThrowSystemError raises it as an Error
 * that carries the code.
 */
#include "base/system_error_win32.h"

#include "base/error.h"
#include "base/text.h"
#include "base/utf8_text.h"

namespace sfx {

std::string SystemErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
          FORMAT_MESSAGE_ARGUMENT_ARRAY,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  // Null when the system has no text for Code; the text then stays empty.
  if (buffer != nullptr) {
    text = Utf8(std::wstring_view(buffer, length));
    LocalFree(buffer);
  }
  // Strips any trailing byte 0 to 32 and any dot, so "Access is denied.\r\n" ends at "denied".
  while (!text.empty() && (static_cast<unsigned char>(text.back()) <= 32 || text.back() == '.')) {
    text.pop_back();
  }
  return text;
}

std::string SystemErrorMessage(DWORD code) {
  if (code == 0) return "A call to an OS function failed";
  return "System Error.  Code: " + IntToStr(code) + ".\r\n" + SystemErrorText(code);
}

void ThrowSystemError(DWORD code) { throw Error(SystemErrorMessage(code), code); }

}  // namespace sfx
