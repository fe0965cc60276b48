/*
 * Picks the decoder by the delta's first byte and hands it the rest as the method's body. Each
 * decoder writes the new file into the sink. Any other byte, 4 included, is refused as damaged.
 */
#include "codec/delta_data.h"

#include "base/byte_sink.h"
#include "codec/copy_add_delta.h"
#include "codec/damaged_data.h"
#include "codec/inflated_delta.h"
#include "codec/lzma_data.h"
#include "codec/stored_stretch_delta.h"

namespace sfx {

void ApplyDelta(std::span<const uint8_t> old, std::span<const uint8_t> delta, uint64_t new_size,
                ByteSink sink) {
  // Checked before delta[0] is read, since an empty delta has no method byte.
  if (delta.empty() || new_size > kLargestItemData) ThrowDamagedData();
  const std::span<const uint8_t> body = delta.subspan(1);
  switch (delta[0]) {
    case kDeltaLzmaAfterOld:
      DecodeLzmaDataTo(body, static_cast<std::size_t>(new_size), sink, old);
      return;
    case kDeltaCopyAdd:
      ApplyCopyAddDelta(old, body, new_size, sink);
      return;
    case kDeltaLzmaStoredStretches:
      ApplyStoredStretchDelta(old, body, new_size, sink);
      return;
    case kDeltaLzmaInflated:
      ApplyInflatedDelta(old, body, new_size, sink);
      return;
    default:
      ThrowDamagedData();
  }
}

}  // namespace sfx
