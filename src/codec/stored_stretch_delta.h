#pragma once
// An LZMA delta with stored stretches: method 1's delta (codec/delta_data.h) of the new file
// without the stretches that LZMA would only make larger (data already compressed, such as
// the recompiled entries of an archive), which are stored as they are. LZMA codes such bytes
// a little over their size, about 1.4%; here they cost what they are.
//
// The delta's body (after its method byte):
//
//   offset  size  field
//   0       ...   the number of stretches, then for each its gap and its length, each number
//                 7 bits a byte from the lowest, the top bit set in all but the last byte (at
//                 most ten bytes); a stretch's gap is the count of LZMA-coded bytes between
//                 the previous stretch (or the file's start) and it, its length at least 1
//   ...   ...   the stretches' bytes back to back
//   ...   ...   to the body's end: LZMA data (codec/lzma_data.h) encoded with the old file as
//                 a preset dictionary, of the new file's other bytes; the gaps add up to no
//                 more than their count
//
// The new file is the LZMA-coded bytes with each stretch put in at its place. Applying it
// takes what method 1 takes for a file as large as the LZMA-coded part.
#include <cstdint>
#include <span>

#include "base/byte_sink.h"

namespace sfx {

// Rebuilds the new file from Old and Body (the method's bytes, after the delta's method byte),
// handing each piece to Sink as it is produced; Sink gets exactly NewSize bytes in all when the
// delta is sound. A delta that does not hold together, or whose LZMA data is damaged, raises
// the ItemRefusal "The update data is damaged"; Sink may have been given some pieces by then.
void ApplyStoredStretchDelta(std::span<const uint8_t> old, std::span<const uint8_t> body, uint64_t new_size,
                             ByteSink sink);

}  // namespace sfx
