#include "base/wide_text_win32.h"

#include <climits>

#include "base/error.h"

namespace sfx {
namespace {

// The conversion calls count in int: a longer text cannot be converted in one call, and no
// text of ours comes near that size.
int ConversionLength(std::size_t size) {
  if (size > static_cast<std::size_t>(INT_MAX)) ThrowOutOfMemory();
  return static_cast<int>(size);
}

}  // namespace

std::wstring Widen(std::string_view text, UINT code_page) {
  if (text.empty()) return {};
  const int size = ConversionLength(text.size());
  const int length = MultiByteToWideChar(code_page, 0, text.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string Narrow(std::wstring_view text, UINT code_page) {
  if (text.empty()) return {};
  const int size = ConversionLength(text.size());
  const int length = WideCharToMultiByte(code_page, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(code_page, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

}  // namespace sfx
