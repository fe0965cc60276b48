#pragma once
// A failure of an update item whose text is the installer's own, in both interface languages:
// the log shows the variant of the interface language, in the interface's code page (a
// system message, by contrast, is shown in the system's).
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/language.h"

namespace sfx {

class ItemRefusal : public Error {
 public:
  ItemRefusal(std::string_view russian, std::string_view english) : Error(std::string(english)), russian_(russian) {}
  const std::string& Russian() const { return russian_; }
  const std::string& English() const { return Message(); }
  // The variant of the current interface language.
  std::string Text() const { return PickText(russian_, Message()); }

 private:
  std::string russian_;
};

}  // namespace sfx
