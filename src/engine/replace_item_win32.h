#pragma once
// The replace action of an item: its data becomes the target's content.
#include <memory>
#include <string>

#include "engine/contained_target_win32.h"
#include "engine/new_file_beside_win32.h"
#include "package/update_file.h"

namespace sfx {

// Writes Item's data as Target's new content (as ReplaceWithData does). Compressed data is
// decoded as it is written, so that the whole decoded file is never held in memory. Data that
// is damaged, or whose content is not Item's ResultHash, is refused before Target is touched,
// and the new file is dropped. Returns the new file's identity.
FileIdentity ReplaceFromItem(ContainedTarget& target, const TFileItem& item);

// The same, up to the new file beside Target: written, checked and flushed, not in place.
std::unique_ptr<NewFileBeside> ReplacementBeside(ContainedTarget& target, const TFileItem& item);

}  // namespace sfx
