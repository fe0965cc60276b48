#pragma once
// The rebuild action of an item: the target's new content is made from its present content
// and the item's delta (codec/delta_data.h).
#include <memory>

#include "engine/contained_target_win32.h"
#include "engine/new_file_beside_win32.h"
#include "engine/solid_block_win32.h"
#include "package/update_file.h"

namespace sfx {

// Rebuilds Target from its own content and Item's delta into a new file beside it, which then
// replaces it as ReplaceWithContent does: the old file is read through a view of Target's
// handle, the new one is written as it is made. A delta item must name the content it was made
// from and the one it makes (SourceHash and ResultHash) and is refused as damaged without
// them; the mapped old content is checked against SourceHash ("The file is not the expected
// version" when it differs). A delta that does not fit, or a result that is not Item's
// ResultHash, is refused before Target is touched, and the new file is dropped. Returns the new
// file's identity. A member of a solid block (Item being the update's item at Index) takes its
// new version from Blocks.
FileIdentity RebuildFromItem(ContainedTarget& target, const TFileItem& item, SolidBlocks& blocks, std::size_t index);

// The same, up to the new file beside Target: rebuilt, checked and flushed, not in place.
std::unique_ptr<NewFileBeside> RebuildBeside(ContainedTarget& target, const TFileItem& item, SolidBlocks& blocks,
                                             std::size_t index);

}  // namespace sfx
