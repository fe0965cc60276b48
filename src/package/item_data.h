#pragma once
// An item's data as its action uses it. The package may store it as it is or compressed: the
// item's "Codec" says how ("DecodedSize" is then the size of the data as the action uses it).
#include <cstdint>
#include <span>
#include <vector>

#include "codec/damaged_data.h"
#include "codec/lzma_data.h"
#include "package/update_file.h"

namespace sfx {

inline constexpr int32_t kCodecStored = 0;
inline constexpr int32_t kCodecLzma = 1;

// Refuses the data of a compressed item before anything is decoded: an unknown codec ("The
// update data is compressed in a way this installer does not know") or a negative decoded
// size (damaged).
void CheckCompressedItem(const TFileItem& item);

// Data decoded from an item, and an item that views it in place of its stored data.
class PlainItem {
 public:
  // Item as the action must see it: itself when its data is stored as it is, otherwise a copy
  // whose Data and DataSize are the decoded bytes. A negative DecodedSize, an unknown codec
  // and damaged data raise ItemRefusals; decoding allocates only DecodedSize bytes and the
  // decoder's bounded state. The data of a byte patch or a resource patch, which the action
  // holds whole, is refused as damaged before anything is decoded when it is larger than
  // kLargestPatchData (stored or decoded).
  explicit PlainItem(const TFileItem& item);
  PlainItem(const PlainItem&) = delete;
  PlainItem& operator=(const PlainItem&) = delete;

  const TFileItem& Item() const { return item_; }

 private:
  DecodedBytes decoded_;
  TFileItem item_;
};

}  // namespace sfx
