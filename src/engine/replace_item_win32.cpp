/*
 * Makes an item's replacement content as a new file beside the target, then moves that file over
 * the target. Stored data is written as it stands, and compressed data is decoded while it is
 * written.
 */
#include "engine/replace_item_win32.h"

#include "codec/lzma_data.h"
#include "engine/content_checks_win32.h"
#include "engine/file_actions_win32.h"
#include "package/item_data.h"
#include "package/patch_data.h"

namespace sfx {

std::unique_ptr<NewFileBeside> ReplacementBeside(ContainedTarget& target, const TFileItem& item) {
  if (item.Codec == kCodecStored) {
    CheckReplacementData(item);
    // A negative DataSize has no data to write: refused before anything is created.
    const std::span<const uint8_t> data = PatchDataOf(item);
    return WriteBeside(target, [&](const ContentSink& sink) { sink(data); });
  }
  CheckCompressedItem(item);
  const std::span<const uint8_t> stored = PatchDataOf(item);
  return WriteBeside(target, [&](const ContentSink& sink) {
    PassCheckedContent(item, sink, [&](const ContentSink& checked) {
      // The decoder writes into the checking sink rather than straight into the file, so
      // everything it outputs passes PassCheckedContent's checks before the file holds it.
      DecodeLzmaDataTo(stored, static_cast<std::size_t>(item.DecodedSize), checked);
    });
  });
}

FileIdentity ReplaceFromItem(ContainedTarget& target, const TFileItem& item) {
  const std::unique_ptr<NewFileBeside> replacement = ReplacementBeside(target, item);
  return MoveIntoPlace(target, *replacement);
}

}  // namespace sfx
