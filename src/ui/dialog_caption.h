#pragma once
// The default captions of the three dialogs: each is registered in the interface-text registry
// at the first use of its dialog (whether or not the caller passes a caption) and shown when
// the caller passes the empty caption.
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/default_captions.h"

namespace sfx {

// Registry indices, -1 until the first use of their dialog.
extern int32_t ConfirmCaptionIndex;
extern int32_t ErrorCaptionIndex;
extern int32_t FolderCaptionIndex;

// Registers Default under Index unless Index already names an entry, then returns Caption, or
// the default caption in the current language when Caption is empty.
std::string DialogCaption(int32_t& index, const EncipheredTextPair& default_caption, std::string_view caption);

}  // namespace sfx
