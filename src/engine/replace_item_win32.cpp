#include "engine/replace_item_win32.h"

#include <optional>

#include "engine/content_checks_win32.h"
#include "engine/content_hash_win32.h"
#include "engine/file_actions_win32.h"
#include "engine/item_data.h"
#include "engine/lzma_data.h"
#include "engine/patch_data.h"

namespace sfx {

FileIdentity ReplaceFromItem(ContainedTarget& target, const TFileItem& item) {
  if (item.Codec == kCodecStored) {
    CheckReplacementData(item);
    // A negative DataSize has no data to write: refused before anything is created.
    return ReplaceWithData(target, PatchDataOf(item));
  }
  CheckCompressedItem(item);
  const std::span<const uint8_t> stored = PatchDataOf(item);
  return ReplaceWithContent(target, [&](const ContentSink& sink) {
    std::optional<Sha256Hash> hash;
    if (!item.ResultHash.empty()) hash.emplace();
    DecodeLzmaDataTo(stored, static_cast<std::size_t>(item.DecodedSize), [&](std::span<const uint8_t> piece) {
      if (hash) hash->Add(piece);
      sink(piece);
    });
    if (hash && !SameDigest(hash->Finish(), item.ResultHash)) ThrowDamagedData();
  });
}

}  // namespace sfx
