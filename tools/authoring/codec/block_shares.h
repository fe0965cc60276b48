#pragma once
// What each member of a solid block costs in it, so that sfxpack diff can let a file that does
// better alone leave the block before the block is made.
#include <cstdint>
#include <vector>

#include "authoring/codec/block_encode.h"

namespace sfx {

// The bytes that Window's block spends on each member: its entry in the table and what the
// stream spends on its new version. A member pays for what it is the first to bring: a change
// that several members share falls on the first of them. Weighed by a quick coding (the
// encoder's fast mode), a few times faster than the block's own and a little larger
// (kQuickShareSlack): on the bench's pairs it left the same members out but for a few, for
// packages within a few tenths of a percent of those weighed at full strength
// (bench/delta_bench).
std::vector<uint64_t> MemberShares(const BlockWindow& window);

// A share from a quick coding passes a member's forms alone when it is larger by this part:
// weighed again against their forms alone, boot loader modules that cost less in the block left
// it without it.
inline constexpr double kQuickShareSlack = 1.1;

// The same for Window's members after its First_count ones, found without coding again all of
// the first members' new versions: only their last part, which readies the coder's model as
// coding them all would, and the last members'. Quick too past kLargestFullWeighing bytes of
// window; up to it, where it takes a moment, at the block's own strength: a text weighed quick
// after programs left a block that it made smaller.
std::vector<uint64_t> SharesAfter(const BlockWindow& window, std::size_t first_count);
inline constexpr uint64_t kLargestFullWeighing = 4u << 20;

}  // namespace sfx
