#include "ui/display_text_win32.h"

#include <climits>

#include "base/error.h"
#include "base/language.h"

namespace sfx {
namespace {

// The conversion calls count in int: a longer text cannot be converted in one call, and no
// text of ours comes near that size.
int ConversionLength(std::size_t size) {
  if (size > static_cast<std::size_t>(INT_MAX)) ThrowOutOfMemory();
  return static_cast<int>(size);
}

}  // namespace

UINT DisplayCodePage() { return InterfaceLanguage() == kRussian ? kRussianCodePage : CP_ACP; }

std::wstring Widen(std::string_view text, UINT code_page) {
  if (text.empty()) return {};
  const int size = ConversionLength(text.size());
  int length = MultiByteToWideChar(code_page, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string Narrow(std::wstring_view text, UINT code_page) {
  if (text.empty()) return {};
  const int size = ConversionLength(text.size());
  int length = WideCharToMultiByte(code_page, 0, text.data(), size, nullptr, 0,
                                   nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(code_page, 0, text.data(), size, narrow.data(), length,
                      nullptr, nullptr);
  return narrow;
}

std::optional<std::string> NarrowExactly(std::wstring_view text, UINT code_page) {
  if (text.empty()) return std::string();
  const int size = ConversionLength(text.size());
  // UTF-8 holds every character; there the system takes neither the flag nor the question
  // about the default character, only the refusal of broken text (a lone surrogate).
  const bool utf8 = code_page == CP_UTF8 || (code_page == CP_ACP && GetACP() == CP_UTF8);
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  BOOL* const asked = utf8 ? nullptr : &used_default;
  const int length = WideCharToMultiByte(code_page, flags, text.data(), size, nullptr, 0, nullptr, asked);
  if (length <= 0 || used_default) return std::nullopt;
  std::string narrow(static_cast<std::size_t>(length), '\0');
  if (WideCharToMultiByte(code_page, flags, text.data(), size, narrow.data(), length, nullptr, asked) != length ||
      used_default) {
    return std::nullopt;
  }
  return narrow;
}

std::wstring ToDisplayText(std::string_view text) { return Widen(text, DisplayCodePage()); }
std::wstring ToDisplayText(const MixedText& text) {
  std::wstring joined;
  for (const TextPiece& piece : text.Pieces()) {
    joined += Widen(piece.Bytes, piece.Source == TextSource::System ? CP_ACP : DisplayCodePage());
  }
  return joined;
}

std::string FromDisplayText(std::wstring_view text) { return Narrow(text, DisplayCodePage()); }

}  // namespace sfx
