#pragma once
// Which changed files have content in common with others: only such a file can gain in a solid
// block, and a large one that has none only costs the block's encoder its time (a library of
// its own, an archive of compressed entries).
#include <cstdint>
#include <span>
#include <vector>

namespace sfx {

// Marks of File's content: the hashes of the stretches that begin where its bytes, not their
// places, say (about one a kilobyte), so that content moved elsewhere, or into another file,
// keeps its marks. Sorted, each once.
std::vector<uint64_t> ContentMarks(std::span<const uint8_t> file);

// For each of Files' new versions (by index), the part of its marks that some other file's
// marks hold, in either version: 0 for content found nowhere else, 1 for content all found
// elsewhere. Old and New hold the marks of each file's two versions.
std::vector<double> SharedParts(std::span<const std::vector<uint64_t>> old_marks,
                                std::span<const std::vector<uint64_t>> new_marks);

}  // namespace sfx
