/*
 * Holds each dialog's registry index and resolves its caption, registering the default pair on
 * first use.
 */
#include "ui/dialog_caption.h"

#include "ui/gui_strings.h"

namespace sfx {

int32_t ConfirmCaptionIndex = -1;
int32_t ErrorCaptionIndex = -1;
int32_t FolderCaptionIndex = -1;

std::string DialogCaption(int32_t& index, const EncipheredTextPair& default_caption, std::string_view caption) {
  // Registration comes before the empty test, so a caller-given caption still fills the index.
  if (!IsGuiStringIndex(index)) index = RegisterGuiString(default_caption.Russian, default_caption.English);
  if (caption.empty()) return GetGuiString(index);
  return std::string(caption);
}

}  // namespace sfx
