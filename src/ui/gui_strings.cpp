/*
 * Keeps interface texts in an append-only vector and routes the free functions through one
 * installed instance, each giving -1, false or empty text while none is installed. Lookups pick
 * the variant by the current language at each call.
 */
#include "ui/gui_strings.h"

#include "cipher/string_cipher.h"
#include "base/language.h"

namespace sfx {

namespace {
TGuiStrings* installed = nullptr;
}

int32_t TGuiStrings::Register(std::string_view russian, std::string_view english) {
  // Every entry is marked enciphered, so Get always deciphers what this adds.
  entries_.push_back({.RussianText = std::string(russian), .EnglishText = std::string(english), .Enciphered = 1});
  return static_cast<int32_t>(entries_.size()) - 1;
}

bool TGuiStrings::IsIndex(int32_t index) const {
  return index >= 0 && static_cast<std::size_t>(index) < entries_.size();
}

std::string TGuiStrings::Get(int32_t index) const {
  if (!IsIndex(index)) return {};
  const TGUI_STRING& entry = entries_[static_cast<std::size_t>(index)];
  const std::string& variant = InterfaceLanguage() == kRussian ? entry.RussianText : entry.EnglishText;
  // The stored text is never replaced, so each lookup deciphers it anew.
  return entry.Enciphered == 1 ? DecodeGuiString(variant) : variant;
}

// Swapping with an empty vector frees the storage as well, which clear would keep.
void TGuiStrings::Release() { std::vector<TGUI_STRING>().swap(entries_); }

void InstallGuiStrings(TGuiStrings* registry) { installed = registry; }

int32_t RegisterGuiString(std::string_view russian, std::string_view english) {
  return installed != nullptr ? installed->Register(russian, english) : -1;
}

bool IsGuiStringIndex(int32_t index) { return installed != nullptr && installed->IsIndex(index); }

std::string GetGuiString(int32_t index) { return installed != nullptr ? installed->Get(index) : std::string(); }

}  // namespace sfx
