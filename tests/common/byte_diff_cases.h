#pragma once
// Pairs of file versions for the byte patch that sfxpack computes: the native test applies
// each patch with the applier's own steps in memory, the Windows test with the installer's
// applier on real files.
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace sfx {

struct ByteDiffCase {
  const char* why;
  std::vector<uint8_t> from;
  std::vector<uint8_t> to;
  // The patch's exact size where it is worth pinning: 16 bytes of header, then 8 per run
  // plus its bytes.
  std::optional<std::size_t> patch_size;
};

inline std::vector<uint8_t> RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

inline std::vector<ByteDiffCase> ByteDiffCases() {
  const std::vector<uint8_t> base = RandomBytes(4096, 1);
  auto changed = [&](std::vector<std::size_t> offsets) {
    std::vector<uint8_t> to = base;
    for (std::size_t at : offsets) to[at] ^= 0xFF;
    return to;
  };
  auto grown = [&](std::vector<uint8_t> tail) {
    std::vector<uint8_t> to = base;
    to.insert(to.end(), tail.begin(), tail.end());
    return to;
  };
  std::vector<uint8_t> scattered = base;
  std::mt19937 random(2);
  for (int i = 0; i < 60; ++i) scattered[random() % scattered.size()] ^= 0x5A;
  std::vector<uint8_t> shrunk_and_changed(base.begin(), base.begin() + 1000);
  shrunk_and_changed[999] ^= 1;

  return {
      {"equal files", base, base, 16},
      {"both empty", {}, {}, 16},
      {"a change at the start", base, changed({0}), 16 + 8 + 1},
      {"a change at the end", base, changed({4095}), 16 + 8 + 1},
      {"a changed stretch", base, changed({100, 101, 102, 103, 104}), 16 + 8 + 5},
      {"changes with 3 equal bytes between them are one run", base, changed({10, 14}), 16 + 8 + 5},
      {"changes with 7 equal bytes between them are one run", base, changed({10, 18}), 16 + 8 + 9},
      {"changes with 8 equal bytes between them stay two runs", base, changed({10, 19}), 16 + 2 * (8 + 1)},
      {"growth", base, grown(RandomBytes(300, 3)), std::nullopt},
      {"growth by zeros needs no run", base, grown(std::vector<uint8_t>(300, 0)), 16},
      {"shrinkage", base, std::vector<uint8_t>(base.begin(), base.begin() + 1000), 16},
      {"shrinkage and a change at the new end", base, shrunk_and_changed, 16 + 8 + 1},
      {"from empty", {}, RandomBytes(500, 4), std::nullopt},
      {"to empty", base, {}, 16},
      {"random changes", base, scattered, std::nullopt},
      {"all different", base, RandomBytes(4096, 5), std::nullopt},
  };
}

// The number of bytes of To that differ from what the file holds once its length is set.
inline std::size_t DifferingBytes(const ByteDiffCase& c) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < c.to.size(); ++i) count += c.to[i] != (i < c.from.size() ? c.from[i] : 0);
  return count;
}

}  // namespace sfx
