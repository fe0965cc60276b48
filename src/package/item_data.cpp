#include "package/item_data.h"

#include "base/cp1251.h"
#include "codec/item_refusal.h"
#include "codec/lzma_data.h"
#include "package/patch_data.h"

namespace sfx {
namespace {

// The actions of byte and resource patches hold their data whole; Size is that of the data as
// the action uses it.
void CheckPatchDataSize(const TFileItem& item, int64_t size) {
  const bool held_whole = item.Action == ActionBytePatch || item.Action == ActionResourcePatch;
  if (held_whole && size > static_cast<int64_t>(kLargestPatchData)) ThrowDamagedData();
}

}  // namespace

void CheckCompressedItem(const TFileItem& item) {
  if (item.Codec != kCodecLzma) {
    throw ItemRefusal("данные обновления сжаты неизвестным этой программе способом"_cp1251,
                      "The update data is compressed in a way this installer does not know");
  }
  if (item.DecodedSize < 0) ThrowDamagedData();
}

PlainItem::PlainItem(const TFileItem& item) : item_(item) {
  if (item.Codec == kCodecStored) {
    CheckPatchDataSize(item, item.DataSize);
    return;
  }
  CheckCompressedItem(item);
  CheckPatchDataSize(item, item.DecodedSize);
  decoded_ = DecodeLzmaData(PatchDataOf(item), static_cast<std::size_t>(item.DecodedSize));
  item_.Data = decoded_.View();
  item_.DataSize = static_cast<int32_t>(decoded_.Size);
  item_.Codec = kCodecStored;
}

}  // namespace sfx
