/*
 * Converts interface bytes to and from wide text in the code page of the current interface
 * language, while system pieces of mixed text are read as UTF-8.
 */
#include "ui/display_text_win32.h"

#include "base/error.h"
#include "base/language.h"

namespace sfx {

// Read on every call, so a change of interface language affects the next conversion.
UINT DisplayCodePage() { return InterfaceLanguage() == kRussian ? kRussianCodePage : CP_ACP; }

std::wstring ToDisplayText(std::string_view text) { return Widen(text, DisplayCodePage()); }
std::wstring ToDisplayText(const MixedText& text) {
  std::wstring joined;
  for (const TextPiece& piece : text.Pieces()) {
    joined += Widen(piece.Bytes, piece.Source == TextSource::System ? CP_UTF8 : DisplayCodePage());
  }
  return joined;
}

std::string FromDisplayText(std::wstring_view text) { return Narrow(text, DisplayCodePage()); }

}  // namespace sfx
