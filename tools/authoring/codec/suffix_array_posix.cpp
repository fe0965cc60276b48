/*
 * Sorts suffixes with libdivsufsort, first rejecting text beyond kLargestSuffixSorted so that its
 * size fits the library's index type.
 */
#include "authoring/codec/suffix_array.h"

#include <divsufsort.h>

#include "base/error.h"

namespace sfx {

std::vector<int32_t> SortSuffixes(std::span<const uint8_t> text) {
  if (text.size() > kLargestSuffixSorted) throw Error("A file for a binary delta must be smaller than 2 GB");
  std::vector<int32_t> suffixes;
  OutOfMemoryAsError([&] { suffixes.resize(text.size()); });
  // Empty text returns the empty array without calling the library.
  if (text.empty()) return suffixes;
  if (divsufsort(text.data(), suffixes.data(), static_cast<saidx_t>(text.size())) != 0) {
    throw Error("The suffix sort for a binary delta failed");
  }
  return suffixes;
}

}  // namespace sfx
