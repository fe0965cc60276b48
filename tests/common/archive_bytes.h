#pragma once
// An archive in two versions, as a Java archive or a zip comes out of two builds: entries of
// compressed (random-looking) bytes behind short text headers. The second build rebuilt every
// other entry and stamped every header anew, so that a delta can copy half the entries from the
// old archive and must carry the other half, which no coder makes smaller.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace sfx {

inline std::vector<uint8_t> ArchiveBytes(int build) {
  constexpr int kEntries = 48;
  constexpr std::size_t kEntrySize = 2000;
  std::vector<uint8_t> archive;
  for (int entry = 0; entry < kEntries; ++entry) {
    const std::string header = "PK\3\4 org/example/Entry" + std::to_string(entry) + ".class built " +
                               std::to_string(20260000 + build) + "\n";
    archive.insert(archive.end(), header.begin(), header.end());
    const bool rebuilt = build > 1 && entry % 2 == 1;
    std::mt19937 random(static_cast<unsigned>(rebuilt ? 1000 * build + entry : entry));
    for (std::size_t i = 0; i < kEntrySize; ++i) archive.push_back(static_cast<uint8_t>(random()));
  }
  return archive;
}

}  // namespace sfx
