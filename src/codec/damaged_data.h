#pragma once
// What every decoder of item data refuses with, and the bound it checks sizes against.
#include <cstdint>

namespace sfx {

// The largest data an item can carry: the package counts in 32-bit signed numbers.
inline constexpr uint64_t kLargestItemData = 0x7FFFFFFF;

// Raises the ItemRefusal "The update data is damaged" (and its Russian text).
[[noreturn]] void ThrowDamagedData();

}  // namespace sfx
