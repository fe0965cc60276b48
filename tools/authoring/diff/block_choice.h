#pragma once
// Which changed files sfxpack diff puts into solid blocks (codec/block_data.h), and in what
// order: a change that several files share (a library linked into each, a version stamp) is
// then paid for once. A file joins a block only where that makes the package smaller.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/codec/item_data_key.h"

namespace sfx {

// diff's blocks hold at most this much of old and new files together, half of what the
// installer takes (kLargestBlockWindow): diff holds a block's window and its match finder
// (window_match_finder.h), about twice the window. On a boot loader's 85 changed modules (30 MB
// together) one such block made the package 0.32x the smallest per-file tool's output, where
// blocks of 16 MB made it 0.50x (bench/delta_bench).
inline constexpr uint64_t kLargestDiffBlock = 32u << 20;

// A changed file as diff knows it once it has measured its forms alone.
struct BlockCandidate {
  std::string Relative;  // its path below both folders, '/' between folders
  uint64_t OldSize = 0;
  uint64_t NewSize = 0;
  bool Program = false;  // a program or library (PE, ELF)
  uint64_t Alone = 0;    // its smallest form alone, as the package stores it
  // The part of its new version's content that other changed files hold too (shared_content.h).
  double SharedPart = 1;
  // The SHA-256 of its old and its new version: files changed the same way share their data in
  // the package when they travel alone.
  Sha256Bytes OldHash{};
  Sha256Bytes NewHash{};
};

// The extension that tells a file's kind, in lower case and without its dot: "so" for
// "libx.so.6" (the numbers of a version left out); empty when the name has none.
std::string KindExtension(std::string_view relative);

// The candidates that may join a block (both versions within kLargestDiffBlock, and not a file
// that shares little of its content with the others yet brings much of its own), by index, in
// the order that blocks take them: similar files side by side, by kind (extension, then
// whether a program) and then by name. Measured on the bench's pairs (bench/delta_bench), the
// order moves the package by under one percent; within a kind, names kept together the files
// of one component as well as likeness of content did, and take no reading.
std::vector<std::size_t> BlockOrder(std::span<const BlockCandidate> candidates);

// Ordered, cut into runs of at most Window bytes of old and new files together, in order.
std::vector<std::vector<std::size_t>> BlockGroups(std::span<const BlockCandidate> candidates,
                                                  std::span<const std::size_t> ordered, uint64_t window);

struct BlockFiles {
  std::vector<uint8_t> Old;
  std::vector<uint8_t> New;
};
// Reads a candidate's two versions.
using ReadCandidate = std::function<BlockFiles(const BlockCandidate&)>;

struct ChosenBlock {
  std::vector<std::size_t> Members;  // candidates' indices, in the block's order
  // The block; its table names items 0, 1, ...: build writes the members' real indices.
  std::vector<uint8_t> Data;
  // The members' forms alone together, a change that several share counted once.
  uint64_t Alone = 0;
};

// The block of Group's candidates that makes the package smallest, or none when no block of two
// changes or more is smaller than its members alone (a block of one member is no block). The
// members' shares (authoring/codec/block_shares.h) are weighed in the block of them all, in
// Group's order; those whose share passes their forms alone are weighed again after all the
// others, as a member whose share passes may be the first to bring a change that the others
// then take from it; those that still cost more than alone leave, and the block of the rest,
// with those weighed again last, is made once.
std::optional<ChosenBlock> ChooseBlock(std::span<const BlockCandidate> candidates, std::span<const std::size_t> group,
                                       const ReadCandidate& read);

}  // namespace sfx
