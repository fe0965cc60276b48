#include "authoring/suffix_array.h"

#include <algorithm>
#include <numeric>

#include "base/error.h"

// Windows builds of sfxpack have no Debian libdivsufsort to link: the suffixes are sorted by
// prefix doubling, ranks of 2k bytes from ranks of k bytes, slower but with the same result.
namespace sfx {

std::vector<int32_t> SortSuffixes(std::span<const uint8_t> text) {
  if (text.size() > kLargestSuffixSorted) throw Error("A file for a binary delta must be smaller than 2 GB");
  const std::size_t count = text.size();
  std::vector<int32_t> suffixes;
  std::vector<int32_t> rank;
  std::vector<int32_t> next_rank;
  OutOfMemoryAsError([&] {
    suffixes.resize(count);
    rank.resize(count);
    next_rank.resize(count);
  });
  std::iota(suffixes.begin(), suffixes.end(), 0);
  for (std::size_t i = 0; i < count; ++i) rank[i] = text[i];
  for (std::size_t k = 1;; k *= 2) {
    // A suffix's key: its rank, then the rank of the suffix K further on (-1 past the end).
    const auto key = [&](int32_t at) {
      const std::size_t later = static_cast<std::size_t>(at) + k;
      return std::pair<int32_t, int32_t>(rank[at], later < count ? rank[later] : -1);
    };
    std::sort(suffixes.begin(), suffixes.end(), [&](int32_t a, int32_t b) { return key(a) < key(b); });
    int32_t distinct = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0 && key(suffixes[i - 1]) < key(suffixes[i])) ++distinct;
      next_rank[suffixes[i]] = distinct;
    }
    rank.swap(next_rank);
    if (count == 0 || static_cast<std::size_t>(distinct) == count - 1) return suffixes;
  }
}

}  // namespace sfx
