#include "ui/message_box_win32.h"

#include "ui/display_text_win32.h"

namespace sfx {

int ShowMessageBox(std::string_view text, std::string_view caption, UINT style) {
  return MessageBoxW(nullptr, ToDisplayText(text).c_str(), ToDisplayText(caption).c_str(), style);
}

}  // namespace sfx
