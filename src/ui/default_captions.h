#pragma once
// The default captions of the three dialogs, enciphered so that they cannot be read at a glance
// in the executable. Each is a pair, Russian (CP1251) then English, deciphered at each use.
#include <string_view>

namespace sfx {

struct EncipheredTextPair {
  std::string_view Russian;
  std::string_view English;
};

extern const EncipheredTextPair kConfirmCaption;
extern const EncipheredTextPair kErrorCaption;
extern const EncipheredTextPair kFolderCaption;

}  // namespace sfx
