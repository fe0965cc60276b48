#include "authoring/diff/shared_content.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "base/fnv1a.h"

namespace sfx {
namespace {

// The bytes a mark covers, and how rare marks are: one where the rolling hash has this many
// high bits clear (one in 1024 places).
constexpr std::size_t kMarkedLength = 32;
constexpr int kMarkBits = 10;

// A fixed random value for each byte (a gear hash): the rolling hash forgets a byte 64 bytes
// after it, so marks depend on the content just before them alone.
constexpr std::array<uint64_t, 256> Gear() {
  std::array<uint64_t, 256> gear{};
  uint64_t state = 0x9E3779B97F4A7C15u;
  for (uint64_t& value : gear) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    value = state;
  }
  return gear;
}

constexpr std::array<uint64_t, 256> kGear = Gear();

}  // namespace

std::vector<uint64_t> ContentMarks(std::span<const uint8_t> file) {
  std::vector<uint64_t> marks;
  uint64_t rolling = 0;
  for (std::size_t i = 0; i + kMarkedLength <= file.size(); ++i) {
    rolling = (rolling << 1) + kGear[file[i]];
    if (rolling >> (64 - kMarkBits) == 0) marks.push_back(Fnv1a64(file.subspan(i, kMarkedLength)));
  }
  std::sort(marks.begin(), marks.end());
  marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
  return marks;
}

std::vector<double> SharedParts(std::span<const std::vector<uint64_t>> old_marks,
                                std::span<const std::vector<uint64_t>> new_marks) {
  // For each mark, the file that has it, or kMany when more than one does.
  constexpr std::size_t kMany = SIZE_MAX;
  std::unordered_map<uint64_t, std::size_t> owners;
  for (const auto* side : {&old_marks, &new_marks}) {
    for (std::size_t file = 0; file < side->size(); ++file) {
      for (const uint64_t mark : (*side)[file]) {
        const auto [owner, first] = owners.try_emplace(mark, file);
        if (!first && owner->second != file) owner->second = kMany;
      }
    }
  }
  std::vector<double> parts;
  for (std::size_t file = 0; file < new_marks.size(); ++file) {
    const std::vector<uint64_t>& marks = new_marks[file];
    const auto elsewhere = std::count_if(marks.begin(), marks.end(), [&](uint64_t mark) { return owners.at(mark) == kMany; });
    parts.push_back(marks.empty() ? 1.0 : static_cast<double>(elsewhere) / static_cast<double>(marks.size()));
  }
  return parts;
}

}  // namespace sfx
