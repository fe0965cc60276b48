/*
 * One program-wide language value, changed only through a guarded setter and read by each text
 * choice.
 */
#include "base/language.h"

namespace sfx {
namespace {
int32_t current_language = kRussian;
}

int32_t InterfaceLanguage() { return current_language; }

void SetInterfaceLanguage(int32_t value) {
  // As unsigned, a negative value becomes huge, so -1 is refused just like 2.
  if (static_cast<uint32_t>(value) <= 1) current_language = value;
}

std::string PickText(std::string_view russian, std::string_view english) {
  // The choice happens at every call, so text picked before a language change keeps the old
  // language.
  return std::string(current_language == kRussian ? russian : english);
}

}  // namespace sfx
