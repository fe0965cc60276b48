#pragma once
// Where a decoder or a writer hands its bytes, piece by piece, while it runs.
#include <cstdint>
#include <span>

#include "base/function_ref.h"

namespace sfx {

using ByteSink = FunctionRef<void(std::span<const uint8_t>)>;

}  // namespace sfx
