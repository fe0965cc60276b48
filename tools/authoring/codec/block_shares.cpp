#include "authoring/codec/block_shares.h"

#include <cmath>

#include "authoring/codec/lzma_bit_costs.h"
#include "codec/damaged_data.h"

namespace sfx {
namespace {

constexpr uint64_t kEntrySize = 12;  // a member's entry in the table (codec/block_data.h)

}  // namespace

std::vector<uint64_t> MemberShares(std::span<const uint8_t> block, std::span<const BlockSource> members) {
  const BlockData data = ReadBlockData(block);
  if (data.Members.size() != members.size()) ThrowDamagedData();
  std::vector<uint8_t> old;
  old.reserve(data.OldSize);
  for (const BlockSource& member : members) old.insert(old.end(), member.Old.begin(), member.Old.end());
  const std::vector<float> bits = LzmaBitCosts(data.Lzma, data.NewSize, old);
  std::vector<uint64_t> shares;
  std::size_t at = 0;
  for (const BlockMember& member : data.Members) {
    double spent = 0;
    for (std::size_t end = at + member.NewSize; at < end; ++at) spent += bits[at];
    shares.push_back(kEntrySize + static_cast<uint64_t>(std::ceil(spent / 8)));
  }
  return shares;
}

}  // namespace sfx
