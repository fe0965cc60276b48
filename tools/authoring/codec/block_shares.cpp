#include "authoring/codec/block_shares.h"

#include <algorithm>

#include "authoring/codec/lzma_encode.h"
#include "base/error.h"

namespace sfx {
namespace {

// The coder adapts its model to what it codes; this much of what comes before the members
// weighed readies it as coding everything before them would: on the last fifth of blocks of
// boot loader modules, a file server's libraries and a database server's files, the shares
// came within a percent of those in the whole block.
constexpr uint64_t kWarmUp = 256u << 10;

// The shares of the members from First on, coding Window's new versions from Coded_from on.
std::vector<uint64_t> SharesFrom(const BlockWindow& window, std::size_t first, uint64_t coded_from, bool quick) {
  const std::vector<uint64_t> ends = window.NewEnds();
  if (first >= ends.size()) throw Error("a block's members to weigh are missing");
  const uint64_t old_size = window.OldSize();
  if (ends.back() == old_size) throw Error("a block must make at least one byte");
  LzmaPartCosts costs{.Ends = {first == 0 ? old_size : ends[first - 1]}, .Quick = quick};
  for (std::size_t k = first; k + 1 < ends.size(); ++k) costs.Ends.push_back(ends[k]);
  // The weighing's windows hold every member, the block's only those that stay: with a far index
  // half as dense, the weighing stays within the block's memory, for shares within a percent.
  const FinderSizes sizes{.NearWindow = kBlockFinder.NearWindow, .FarStep = 2 * kBlockFinder.FarStep};
  EncodeLzmaWindow(window.Bytes, coded_from, BlockLiterals(window), {}, &costs, sizes);
  std::vector<uint64_t> shares;
  for (std::size_t k = 1; k < costs.Bytes.size(); ++k) shares.push_back(kBlockEntrySize + costs.Bytes[k]);
  return shares;
}

}  // namespace

std::vector<uint64_t> MemberShares(const BlockWindow& window) { return SharesFrom(window, 0, window.OldSize(), true); }

std::vector<uint64_t> SharesAfter(const BlockWindow& window, std::size_t first_count) {
  // All but the end of the first members' new versions are passed over, as the old versions are.
  const uint64_t old_size = window.OldSize();
  const uint64_t first_end = first_count == 0 ? old_size : window.NewEnds().at(first_count - 1);
  return SharesFrom(window, first_count, std::max(old_size, first_end > kWarmUp ? first_end - kWarmUp : 0),
                    window.Bytes.size() > kLargestFullWeighing);
}

}  // namespace sfx
