#include "authoring/diff/block_choice.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

#include "authoring/codec/block_encode.h"
#include "authoring/codec/block_shares.h"
#include "base/text.h"

namespace sfx {
namespace {

// A file with little content in common with the others (less than this part of it) whose form
// alone is this large brings much that no other file has: a block codes that much as its delta
// alone does at best, and takes as long as coding it (a library of its own, an archive of
// compressed entries). Keeping such files out halved diff's time on the bench's pairs of a
// program with large libraries of its own (openssl) and of Java archives (tomcat), with the
// packages within a few hundred bytes of what they were (bench/delta_bench).
constexpr double kLeastSharedPart = 1.0 / 8;
constexpr uint64_t kLargestLoner = 64u << 10;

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
    const BlockCandidate& candidate = candidates[i];
    if (candidate.OldSize + candidate.NewSize > kLargestDiffBlock) continue;
    if (candidate.SharedPart < kLeastSharedPart && candidate.Alone >= kLargestLoner) continue;
    ordered.push_back(i);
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
  const auto change_of = [&](std::size_t place) {
    const BlockCandidate& candidate = candidates[group[place]];
    return std::pair(candidate.OldHash, candidate.NewHash);
  };
  const auto alone_of = [&](std::size_t place) { return candidates[group[place]].Alone; };
  // What the files at Places cost alone: files changed the same way share their data, so each
  // change counts once.
  const auto alone = [&](std::span<const std::size_t> places) {
    std::set<std::pair<Sha256Bytes, Sha256Bytes>> changes;
    uint64_t total = 0;
    for (const std::size_t place : places) {
      if (changes.insert(change_of(place)).second) total += alone_of(place);
    }
    return total;
  };
  std::vector<BlockFiles> files;
  for (const std::size_t i : group) files.push_back(read(candidates[i]));

  // The block of the files at Places, in that order, weighed with the forms alone of the files
  // that it leaves out; none for a block of one change, which cannot beat the data that its
  // files share alone, or of nothing to make.
  struct Made {
    std::vector<std::size_t> Places;
    std::vector<BlockSource> Sources;
    std::vector<uint8_t> Block;
    uint64_t Total = 0;
  };
  const auto make = [&](std::vector<std::size_t> places) -> std::optional<Made> {
    Made made{.Places = std::move(places)};
    std::set<std::pair<Sha256Bytes, Sha256Bytes>> changes;
    bool makes_something = false;
    std::vector<bool> in(group.size());
    for (const std::size_t place : made.Places) {
      in[place] = true;
      changes.insert(change_of(place));
      makes_something = makes_something || !files[place].New.empty();
      made.Sources.push_back({.Item = static_cast<uint32_t>(made.Sources.size()), .Old = files[place].Old,
                              .New = files[place].New});
    }
    if (changes.size() < 2 || !makes_something) return std::nullopt;
    made.Block = *EncodeBlock(made.Sources);
    std::vector<std::size_t> left;
    for (std::size_t place = 0; place < group.size(); ++place) {
      if (!in[place]) left.push_back(place);
    }
    made.Total = made.Block.size() + alone(left);
    return made;
  };
  // The places of Made's members whose share of it passes their forms alone, in its order.
  const auto passing = [&](const Made& made) {
    const std::vector<uint64_t> shares = MemberShares(made.Block, made.Sources);
    std::vector<std::size_t> places;
    for (std::size_t k = 0; k < made.Places.size(); ++k) {
      if (shares[k] > alone_of(made.Places[k])) places.push_back(made.Places[k]);
    }
    return places;
  };
  const auto without = [](std::vector<std::size_t> places, const std::vector<std::size_t>& taken) {
    std::erase_if(places, [&](std::size_t place) { return std::find(taken.begin(), taken.end(), place) != taken.end(); });
    return places;
  };

  std::vector<std::size_t> all(group.size());
  for (std::size_t place = 0; place < all.size(); ++place) all[place] = place;
  std::optional<Made> best = make(all);
  if (!best) return std::nullopt;
  // Members whose share of the block passes their forms alone leave. But a share in the
  // block's order falls on the first member that brings a change, and the others ride on it:
  // some of those may carry what others need. Weighed again after all the others, those that
  // still cost more than alone leave, and the block is made of the rest.
  const std::vector<std::size_t> passed = passing(*best);
  if (!passed.empty()) {
    const std::vector<std::size_t> staying = without(all, passed);
    const auto sources_of = [&](std::span<const std::size_t> places) {
      std::vector<BlockSource> sources;
      for (const std::size_t place : places) sources.push_back({.Old = files[place].Old, .New = files[place].New});
      return sources;
    };
    std::vector<std::size_t> leaving;
    const std::vector<uint64_t> shares = SharesAfter(sources_of(staying), sources_of(passed));
    for (std::size_t k = 0; k < passed.size(); ++k) {
      if (shares[k] > alone_of(passed[k])) leaving.push_back(passed[k]);
    }
    std::vector<std::size_t> places = staying;
    const std::vector<std::size_t> kept = without(passed, leaving);
    places.insert(places.end(), kept.begin(), kept.end());
    if (!leaving.empty()) {
      std::optional<Made> fewer = make(places);
      if (fewer && fewer->Total < best->Total) best = std::move(fewer);
    }
  }
  if (best->Total >= alone(all)) return std::nullopt;
  ChosenBlock chosen{.Data = std::move(best->Block), .Alone = alone(best->Places)};
  for (const std::size_t place : best->Places) chosen.Members.push_back(group[place]);
  return chosen;
}

}  // namespace sfx
