#pragma once
// Makes the body of a copy-add delta (codec/copy_add_delta.h lays it out) from the old file and
// the new one. The old file's suffixes are sorted once; the new file is then walked, and where
// a long run of it is found in the old file (by binary search of the sorted suffixes) that
// clearly beats keeping the current alignment, a step is cut: the run of old bytes before it,
// stretched forward and backward as far as it mostly agrees with the new file, is copied with
// its byte differences, and what lies between is added. Differences are mostly zeros: their
// runs are written short, and LZMA compresses the rest.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "authoring/codec/output_watch.h"
#include "authoring/codec/suffix_array.h"

namespace sfx {

// The body, without the delta's method byte. An old file larger than kLargestSuffixSorted
// (2 GB less a byte) raises the Error "A file for a binary delta must be smaller than 2 GB".
// Besides the two files it holds four bytes per old byte (the sorted suffixes), the streams
// (mostly far smaller than the new file) and the LZMA encoder's state (under 200 MB); a program
// of tens of megabytes takes seconds.
std::vector<uint8_t> MakeCopyAddDelta(std::span<const uint8_t> old, std::span<const uint8_t> fresh);
// The same, asking Watch about the body's size so far (first the 48 bytes it starts with, then
// as its streams are compressed): nothing once it stops it.
std::optional<std::vector<uint8_t>> MakeCopyAddDelta(std::span<const uint8_t> old, std::span<const uint8_t> fresh,
                                                     const OutputWatch& watch);

}  // namespace sfx
