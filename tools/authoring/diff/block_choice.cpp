#include "authoring/diff/block_choice.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

#include "authoring/codec/block_encode.h"
#include "authoring/codec/block_shares.h"
#include "base/error.h"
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
  // The window of the files at Places, in that order, read into place one file at a time: a
  // block's files are held once, in its window.
  const auto lay_out = [&](std::span<const std::size_t> places) {
    BlockWindow window;
    uint64_t old_size = 0, size = 0;
    for (const std::size_t place : places) {
      const BlockCandidate& candidate = candidates[group[place]];
      window.Members.push_back({static_cast<uint32_t>(window.Members.size()), static_cast<uint32_t>(candidate.OldSize),
                                static_cast<uint32_t>(candidate.NewSize)});
      old_size += candidate.OldSize;
      size += candidate.OldSize + candidate.NewSize;
    }
    OutOfMemoryAsError([&] { window.Bytes.resize(size); });
    uint64_t old_at = 0, new_at = old_size;
    for (const std::size_t place : places) {
      const BlockCandidate& candidate = candidates[group[place]];
      const BlockFiles files = read(candidate);
      if (files.Old.size() != candidate.OldSize || files.New.size() != candidate.NewSize) {
        throw Error("\"" + candidate.Relative + "\" changed while diff read it");
      }
      std::copy(files.Old.begin(), files.Old.end(), window.Bytes.begin() + static_cast<std::ptrdiff_t>(old_at));
      std::copy(files.New.begin(), files.New.end(), window.Bytes.begin() + static_cast<std::ptrdiff_t>(new_at));
      old_at += files.Old.size();
      new_at += files.New.size();
    }
    return window;
  };

  // Only a block of two changes or more can beat the data that its files share alone, and only
  // one that makes something is a block.
  const auto blocks = [&](std::span<const std::size_t> places) {
    std::set<std::pair<Sha256Bytes, Sha256Bytes>> changes;
    bool makes_something = false;
    for (const std::size_t place : places) {
      changes.insert(change_of(place));
      makes_something = makes_something || candidates[group[place]].NewSize > 0;
    }
    return changes.size() >= 2 && makes_something;
  };
  const auto without = [](std::vector<std::size_t> places, const std::vector<std::size_t>& taken) {
    std::erase_if(places, [&](std::size_t place) { return std::find(taken.begin(), taken.end(), place) != taken.end(); });
    return places;
  };

  std::vector<std::size_t> all(group.size());
  for (std::size_t place = 0; place < all.size(); ++place) all[place] = place;
  if (!blocks(all)) return std::nullopt;
  // Members whose share of the block of all passes their forms alone leave. But a share in the
  // block's order falls on the first member that brings a change, and the others ride on it:
  // some of those may carry what others need. Weighed again after all the others, those that
  // still cost more than alone leave, and the block is made of the rest, once.
  std::vector<std::size_t> places = all;
  const std::vector<uint64_t> shares = MemberShares(lay_out(all));
  std::vector<std::size_t> passed;
  for (std::size_t place = 0; place < all.size(); ++place) {
    if (shares[place] > alone_of(place)) passed.push_back(place);
  }
  if (!passed.empty()) {
    const std::vector<std::size_t> staying = without(all, passed);
    places = staying;
    places.insert(places.end(), passed.begin(), passed.end());
    std::vector<uint64_t> again;
    uint64_t window_size = 0;
    {
      const BlockWindow window = lay_out(places);
      again = SharesAfter(window, staying.size());
      window_size = window.Bytes.size();
    }
    std::vector<std::size_t> leaving;
    for (std::size_t k = 0; k < passed.size(); ++k) {
      const double slack = window_size > kLargestFullWeighing ? kQuickShareSlack : 1.0;
      if (static_cast<double>(again[k]) > static_cast<double>(alone_of(passed[k])) * slack) {
        leaving.push_back(passed[k]);
      }
    }
    places = without(places, leaving);
    if (!blocks(places)) return std::nullopt;
  }
  ChosenBlock chosen{.Data = *EncodeBlock(lay_out(places)), .Alone = alone(places)};
  // The block against its files alone, and those it leaves out against theirs.
  if (chosen.Data.size() >= chosen.Alone) return std::nullopt;
  for (const std::size_t place : places) chosen.Members.push_back(group[place]);
  return chosen;
}

}  // namespace sfx
