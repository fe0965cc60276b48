#pragma once
// The patch data that an update item carries for the patch appliers.
#include <cstdint>
#include <span>

#include "package/update_file.h"

namespace sfx {

// The DataSize bytes at Data. A negative DataSize raises "Stream write error"; a DataSize
// beyond Data gives only the bytes there are, so reading on fails as a short stream.
std::span<const uint8_t> PatchDataOf(const TFileItem& item);

}  // namespace sfx
