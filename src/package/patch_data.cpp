/*
 * Gives an item's patch data cut to DataSize, refusing a negative size and never reaching past
 * Data's bytes.
 */
#include "package/patch_data.h"

#include <algorithm>

#include "base/error.h"

namespace sfx {

std::span<const uint8_t> PatchDataOf(const TFileItem& item) {
  if (item.DataSize < 0) ThrowStreamWriteError();
  std::size_t size = std::min(static_cast<std::size_t>(item.DataSize), item.Data.size());
  return item.Data.first(size);
}

}  // namespace sfx
