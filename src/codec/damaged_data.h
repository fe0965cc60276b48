#pragma once
// What every decoder of item data refuses with, and the bounds it checks sizes against.
#include <cstdint>

namespace sfx {

// The largest data an item can carry: the package counts in 32-bit signed numbers.
inline constexpr uint64_t kLargestItemData = 0x7FFFFFFF;

// The largest data of a byte patch or a resource patch, as the action uses it (decoded). Unlike
// a replacement or a delta, which are streamed, such data is held whole in the installer's
// 32-bit address space, where a block of hundreds of megabytes is seldom free. A byte patch
// carries only the bytes that changed and a resource patch a program's resources (icons,
// dialogs, version information): a few megabytes even for a large program. A file that changes
// by more travels better as a delta or a replacement. The bound is that of the LZMA window
// (kLargestLzmaWindow): no item's data makes the installer hold more.
inline constexpr uint64_t kLargestPatchData = 64u << 20;

// Raises the ItemRefusal "The update data is damaged" (and its Russian text).
[[noreturn]] void ThrowDamagedData();

}  // namespace sfx
