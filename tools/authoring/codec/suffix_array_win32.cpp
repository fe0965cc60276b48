#include "authoring/codec/suffix_array.h"

#include <algorithm>

#include "base/error.h"

// Windows builds of sfxpack have no Debian libdivsufsort to link: the suffixes are sorted by
// prefix doubling. Suffixes are kept in groups that agree on their first K bytes, each
// suffix ranked by the last index of its group; a group is split by the ranks K bytes further
// on, which orders it by 2K bytes. Only groups that are not yet single are sorted again.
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
  // Groups by the first byte.
  std::size_t starts[257] = {};
  for (uint8_t byte : text) ++starts[byte + 1];
  for (int b = 0; b < 256; ++b) starts[b + 1] += starts[b];
  std::size_t fill[256];
  std::copy(starts, starts + 256, fill);
  for (std::size_t i = 0; i < count; ++i) suffixes[fill[text[i]]++] = static_cast<int32_t>(i);
  for (std::size_t i = 0; i < count; ++i) rank[i] = static_cast<int32_t>(starts[text[i] + 1] - 1);

  for (std::size_t k = 1; k < count; k *= 2) {
    // The rank of the suffix K further on; one that ends before that comes first.
    const auto later = [&](int32_t at) {
      const std::size_t from = static_cast<std::size_t>(at) + k;
      return from < count ? rank[from] : -1;
    };
    next_rank = rank;
    bool split_further = false;
    for (std::size_t start = 0; start < count;) {
      const std::size_t end = static_cast<std::size_t>(rank[suffixes[start]]) + 1;
      if (end - start > 1) {
        std::sort(suffixes.begin() + start, suffixes.begin() + end,
                  [&](int32_t a, int32_t b) { return later(a) < later(b); });
        for (std::size_t first = start; first < end;) {
          std::size_t last = first;
          while (last + 1 < end && later(suffixes[last + 1]) == later(suffixes[first])) ++last;
          for (std::size_t i = first; i <= last; ++i) next_rank[suffixes[i]] = static_cast<int32_t>(last);
          split_further |= last > first;
          first = last + 1;
        }
      }
      start = end;
    }
    rank.swap(next_rank);
    if (!split_further) break;
  }
  return suffixes;
}

}  // namespace sfx
