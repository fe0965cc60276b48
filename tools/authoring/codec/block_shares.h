#pragma once
// What each member of a solid block costs in it, so that sfxpack diff can let a file that does
// better alone leave the block.
#include <cstdint>
#include <span>
#include <vector>

#include "authoring/codec/block_encode.h"

namespace sfx {

// The bytes that Block (as EncodeBlock made it of Members) spends on each member: its entry in
// the table and the bits the stream spends on its new version (codec/lzma_bit_costs.h), rounded
// up. A member pays for what it is the first to bring: a change that several members share
// falls on the first of them. Fails as DecodeBlock does on a block that does not decode.
std::vector<uint64_t> MemberShares(std::span<const uint8_t> block, std::span<const BlockSource> members);

// The shares that the members of Last would have in the block of First then Last (which must
// fit), found without coding again all of First's new versions: only their last part, which
// readies the coder's model as coding them all would, and Last's.
std::vector<uint64_t> SharesAfter(std::span<const BlockSource> first, std::span<const BlockSource> last);

}  // namespace sfx
