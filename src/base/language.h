#pragma once
// The program-wide interface language and the choice between the two variants of a text.
#include <cstdint>
#include <string>
#include <string_view>

namespace sfx {

inline constexpr int32_t kRussian = 0;
inline constexpr int32_t kEnglish = 1;

// 0 Russian, 1 English; 0 until the entry selects English.
int32_t InterfaceLanguage();

// Stores Value when it is 0 or 1 (compared as unsigned); any other value is ignored.
void SetInterfaceLanguage(int32_t value);

// The Russian text while the language is Russian, otherwise the English one; picked at the
// moment of the call.
std::string PickText(std::string_view russian, std::string_view english);

}  // namespace sfx
