#include "ui/display_text_win32.h"

#include "flow/language.h"

namespace sfx {

UINT DisplayCodePage() { return InterfaceLanguage() == kRussian ? kRussianCodePage : CP_ACP; }

std::wstring Widen(std::string_view text, UINT code_page) {
  if (text.empty()) return {};
  int length = MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string Narrow(std::wstring_view text, UINT code_page) {
  if (text.empty()) return {};
  int length = WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                   nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length,
                      nullptr, nullptr);
  return narrow;
}

std::wstring ToDisplayText(std::string_view text) { return Widen(text, DisplayCodePage()); }
std::string FromDisplayText(std::wstring_view text) { return Narrow(text, DisplayCodePage()); }

}  // namespace sfx
