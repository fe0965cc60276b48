#include "authoring/diff/block_choice.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "authoring/codec/block_encode.h"
#include "authoring/codec/block_shares.h"
#include "base/text.h"

namespace sfx {
namespace {

// Each round makes the block once more (twice where members may leave); on real products
// (bench/delta_bench) no round after the third made the package smaller.
constexpr int kRounds = 4;

// What each member of Block (made of Sources) costs in it, at most. Its share in the order
// given (block_shares.h) falls on the first of the members that bring a change, and the others
// ride on it; made again in the opposite order, the block shows what each costs after most of
// the others instead. The less of the two is nearer what leaving would save: on a file
// server's libraries (samba) the block and the files that left came to a fifth less than with
// the first share alone, which let members leave that the others needed.
// The block is made backwards only when a member's first share passes its form alone (Alone).
std::vector<uint64_t> LeastShares(std::span<const uint8_t> block, std::span<const BlockSource> sources,
                                  const std::function<uint64_t(std::size_t)>& alone) {
  std::vector<uint64_t> shares = MemberShares(block, sources);
  bool passes = false;
  for (std::size_t k = 0; k < shares.size(); ++k) passes = passes || shares[k] > alone(k);
  if (!passes) return shares;
  const std::vector<BlockSource> backwards(sources.rbegin(), sources.rend());
  const std::vector<uint64_t> back = MemberShares(*EncodeBlock(backwards), backwards);
  for (std::size_t k = 0; k < shares.size(); ++k) shares[k] = std::min(shares[k], back[shares.size() - 1 - k]);
  return shares;
}

}  // namespace

std::string KindExtension(std::string_view relative) {
  const std::size_t slash = relative.rfind('/');
  std::string_view name = slash == std::string_view::npos ? relative : relative.substr(slash + 1);
  while (true) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    const std::string_view extension = name.substr(dot + 1);
    if (!extension.empty() && !std::all_of(extension.begin(), extension.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      std::string lower(extension);
      for (char& c : lower) c = LowerAscii(c);
      return lower;
    }
    name = name.substr(0, dot);
  }
}

std::vector<std::size_t> BlockOrder(std::span<const BlockCandidate> candidates) {
  std::vector<std::size_t> ordered;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (candidates[i].OldSize + candidates[i].NewSize <= kLargestDiffBlock) ordered.push_back(i);
  }
  const auto key = [&](std::size_t i) {
    const BlockCandidate& candidate = candidates[i];
    return std::tuple(KindExtension(candidate.Relative), !candidate.Program, candidate.Relative);
  };
  std::stable_sort(ordered.begin(), ordered.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
  return ordered;
}

std::vector<std::vector<std::size_t>> BlockGroups(std::span<const BlockCandidate> candidates,
                                                  std::span<const std::size_t> ordered, uint64_t window) {
  std::vector<std::vector<std::size_t>> groups;
  uint64_t filled = 0;
  for (const std::size_t i : ordered) {
    const uint64_t size = candidates[i].OldSize + candidates[i].NewSize;
    if (size > window) continue;
    if (groups.empty() || filled + size > window) {
      groups.emplace_back();
      filled = 0;
    }
    groups.back().push_back(i);
    filled += size;
  }
  return groups;
}

std::optional<ChosenBlock> ChooseBlock(std::span<const BlockCandidate> candidates, std::span<const std::size_t> group,
                                       const ReadCandidate& read) {
  // What Files cost alone: files changed the same way share their data, so each change counts once.
  const auto alone = [&](std::span<const std::size_t> files) {
    std::set<std::string> changes;
    uint64_t total = 0;
    for (const std::size_t i : files) {
      if (changes.insert(candidates[i].Change).second) total += candidates[i].Alone;
    }
    return total;
  };
  std::vector<BlockFiles> files;
  for (const std::size_t i : group) files.push_back(read(candidates[i]));

  std::optional<ChosenBlock> best;
  uint64_t best_total = alone(group);
  uint64_t last_total = UINT64_MAX;
  std::vector<std::size_t> members(group.size());  // places in Group, in order
  for (std::size_t i = 0; i < members.size(); ++i) members[i] = i;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::size_t> chosen;
    std::vector<std::size_t> left;  // the files that travel alone
    std::vector<BlockSource> sources;
    std::set<std::string> changes;
    for (std::size_t place = 0, k = 0; place < group.size(); ++place) {
      if (k == members.size() || members[k] != place) {
        left.push_back(group[place]);
        continue;
      }
      ++k;
      chosen.push_back(group[place]);
      changes.insert(candidates[group[place]].Change);
      sources.push_back({.Item = static_cast<uint32_t>(sources.size()), .Old = files[place].Old, .New = files[place].New});
    }
    // A block of one change cannot beat the data that its files share alone.
    const bool makes_something =
        std::any_of(sources.begin(), sources.end(), [](const BlockSource& source) { return !source.New.empty(); });
    if (changes.size() < 2 || !makes_something) break;

    std::vector<uint8_t> block = *EncodeBlock(sources);
    const uint64_t total = block.size() + alone(left);
    // Members leave only while that pays: a round that does not improve on the last ends them.
    if (total >= last_total) break;
    last_total = total;
    const std::vector<uint64_t> shares = LeastShares(block, sources, [&](std::size_t k) {
      return candidates[chosen[k]].Alone;
    });
    if (total < best_total) {
      best_total = total;
      best = ChosenBlock{.Members = chosen, .Data = std::move(block), .Alone = alone(chosen)};
    }
    std::vector<std::size_t> staying;
    for (std::size_t k = 0; k < members.size(); ++k) {
      if (shares[k] <= candidates[chosen[k]].Alone) staying.push_back(members[k]);
    }
    if (staying.size() == members.size()) break;
    members = std::move(staying);
  }
  return best;
}

}  // namespace sfx
