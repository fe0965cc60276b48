#pragma once
// The replace action of an item: its data becomes the target's content.
#include <string>

#include "package/update_file.h"

namespace sfx {

// Writes Item's data as Target's new content (as ReplaceWithData does). Compressed data is
// decoded as it is written, so that the whole decoded file is never held in memory. Data that
// is damaged, or whose content is not Item's ResultHash, is refused before Target is touched,
// and the temporary file is dropped.
void ReplaceFromItem(const std::string& target, const TFileItem& item);

}  // namespace sfx
