/*
 * Turns an item's stored data into plain bytes; LZMA is the only codec accepted. PlainItem keeps a
 * copy of the item whose Data points into its own decoded buffer, so that copy is valid only while
 * the PlainItem lives.
 */
#include "engine/item_data.h"

#include "base/cp1251.h"
#include "engine/item_refusal.h"
#include "engine/lzma_data.h"
#include "engine/patch_data.h"

namespace sfx {

void ThrowDamagedData() { throw ItemRefusal("данные обновления повреждены"_cp1251, "The update data is damaged"); }

DecodedBytes DecodeItemData(int32_t codec, std::span<const uint8_t> stored, int32_t decoded_size) {
  if (codec != kCodecLzma) {
    throw ItemRefusal("данные обновления сжаты неизвестным этой программе способом"_cp1251,
                      "The update data is compressed in a way this installer does not know");
  }
  // A negative size cast to size_t would become huge, so it is refused as damaged data.
  if (decoded_size < 0) ThrowDamagedData();
  return DecodeLzmaData(stored, static_cast<std::size_t>(decoded_size));
}

PlainItem::PlainItem(const TFileItem& item) : item_(item) {
  // Stored data needs no decoding; the copy keeps pointing at the package's bytes.
  if (item.Codec == kCodecStored) return;
  decoded_ = DecodeItemData(item.Codec, PatchDataOf(item), item.DecodedSize);
  // With Codec set to stored and Data moved to the decoded bytes, later code reads the item as
  // uncompressed. DataSize fits because it came from an int32.
  item_.Data = decoded_.View();
  item_.DataSize = static_cast<int32_t>(decoded_.Size);
  item_.Codec = kCodecStored;
}

}  // namespace sfx
