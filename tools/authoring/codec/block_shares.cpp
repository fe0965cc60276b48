#include "authoring/codec/block_shares.h"

#include <algorithm>
#include <cmath>

#include "authoring/codec/delta_encode.h"
#include "authoring/codec/lzma_bit_costs.h"
#include "authoring/codec/lzma_encode.h"
#include "base/error.h"
#include "codec/block_data.h"
#include "codec/damaged_data.h"

namespace sfx {
namespace {

// The coder adapts its model to what it codes; this much of what comes before the members
// weighed readies it as coding everything before them would: on the last fifth of blocks of
// boot loader modules, a file server's libraries and a database server's files, the shares
// came within a percent of those in the whole block.
constexpr std::size_t kWarmUp = 256u << 10;

// The members' shares from Bits, the bits spent on each byte of their new versions in order.
std::vector<uint64_t> SharesOf(std::span<const BlockSource> members, std::span<const float> bits) {
  std::vector<uint64_t> shares;
  std::size_t at = 0;
  for (const BlockSource& member : members) {
    double spent = 0;
    for (std::size_t end = at + member.New.size(); at < end; ++at) spent += bits[at];
    shares.push_back(kBlockEntrySize + static_cast<uint64_t>(std::ceil(spent / 8)));
  }
  return shares;
}

}  // namespace

std::vector<uint64_t> MemberShares(std::span<const uint8_t> block, std::span<const BlockSource> members) {
  const BlockData data = ReadBlockData(block);
  if (data.Members.size() != members.size()) ThrowDamagedData();
  std::vector<uint8_t> old;
  old.reserve(data.OldSize);
  for (const BlockSource& member : members) old.insert(old.end(), member.Old.begin(), member.Old.end());
  const std::vector<float> bits = LzmaBitCosts(data.Lzma, data.NewSize, old);
  return SharesOf(members, bits);
}

std::vector<uint64_t> SharesAfter(std::span<const BlockSource> first, std::span<const BlockSource> last) {
  // The window as the block of First then Last lays it out: every old version, then the new
  // ones. All but the end of First's new versions are passed over, as the old versions are.
  std::vector<std::span<const uint8_t>> passed;
  std::vector<std::span<const uint8_t>> coded;
  std::vector<std::span<const uint8_t>> fresh;
  for (const auto members : {first, last}) {
    for (const BlockSource& member : members) {
      passed.push_back(member.Old);
      if (!member.New.empty()) fresh.push_back(member.New);
    }
  }
  if (fresh.empty()) throw Error("a block must make at least one byte");
  uint64_t first_new = 0;
  for (const BlockSource& member : first) first_new += member.New.size();
  uint64_t to_pass = first_new > kWarmUp ? first_new - kWarmUp : 0;
  for (const BlockSource& member : first) {
    const std::size_t part = static_cast<std::size_t>(std::min<uint64_t>(to_pass, member.New.size()));
    passed.push_back(member.New.first(part));
    coded.push_back(member.New.subspan(part));
    to_pass -= part;
  }
  for (const BlockSource& member : last) coded.push_back(member.New);
  // The literal coder's settings of the block, from its first new version.
  const std::vector<uint8_t> lzma = *EncodeLzmaAfter(passed, coded, LiteralsFor(fresh.front()), {});
  std::vector<uint8_t> preset;
  for (const std::span<const uint8_t> piece : passed) preset.insert(preset.end(), piece.begin(), piece.end());
  uint64_t coded_size = 0;
  for (const std::span<const uint8_t> piece : coded) coded_size += piece.size();
  const std::vector<float> bits = LzmaBitCosts(lzma, coded_size, preset);
  uint64_t last_new = 0;
  for (const BlockSource& member : last) last_new += member.New.size();
  return SharesOf(last, std::span(bits).last(last_new));
}

}  // namespace sfx
