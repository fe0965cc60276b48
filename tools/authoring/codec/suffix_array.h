#pragma once
// The suffix array of a byte string: the start of every suffix, in the suffixes' sorted order.
#include <cstdint>
#include <span>
#include <vector>

namespace sfx {

// The largest string sorted: positions are 32-bit signed numbers, as in the package.
inline constexpr uint64_t kLargestSuffixSorted = 0x7FFFFFFF;

// Raises an Error for a string beyond kLargestSuffixSorted.
std::vector<int32_t> SortSuffixes(std::span<const uint8_t> text);

}  // namespace sfx
