#include "ui/message_box_win32.h"

#include "ui/application_win32.h"
#include "ui/display_text_win32.h"

namespace sfx {

int ShowMessageBox(std::string_view text, std::string_view caption, UINT style) {
  return ShowMessageBox(MixedText::Ui(text), caption, style);
}

int ShowMessageBox(const MixedText& text, std::string_view caption, UINT style) {
  // Owned by the page, the box stays above it; task-modal, it also keeps every other window
  // of the program disabled while no page is shown.
  return MessageBoxW(PageOnScreen(), ToDisplayText(text).c_str(), ToDisplayText(caption).c_str(), style);
}

}  // namespace sfx
