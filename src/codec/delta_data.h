#pragma once
// A delta: how to rebuild a file's new version from the version the customer has. sfxpack
// makes one with every method it knows for each changed file and ships the smallest.
//
//   offset  size  field
//   0       1     method: 1 LZMA after the old file, 2 copy-add, 3 LZMA after the old file
//                 with stored stretches, 5 LZMA between inflated forms (below); 4 is a solid
//                 block's (codec/block_data.h)
//   1       ...   the method's data
//
// Method 1 is LZMA data (codec/lzma_data.h) encoded with the old file as a preset
// dictionary: the encoder saw the old file and then the new one, and coded only the new one,
// whose matches may reach anywhere into the old. Applying it holds the LZMA window (the old
// file and the new one together, or the dictionary size if smaller) in memory, at most
// kLargestLzmaWindow (64 MB). sfxpack makes it only while the files together are at most
// 32 MB (authoring/codec/delta_encode.h); the installer still takes the larger ones that earlier
// versions of sfxpack made.
//
// Method 2 is a copy-add delta (codec/copy_add_delta.h): steps that copy runs of the old file
// with byte changes added, and add new bytes; its memory stays bounded (about 48 MB at most)
// however large the files are.
//
// Method 3 is method 1 for the new file without the stretches that LZMA would only make larger,
// which are stored as they are (codec/stored_stretch_delta.h). It wins on files that hold
// much data that was already compressed: archives whose entries were rebuilt.
//
// Method 5 is method 1 between the files' inflated forms, their deflate streams taken apart
// (codec/inflated_delta.h): for gzip files and zip or Java archives, whose compressed bytes
// change throughout when a little of their content does.
#include <cstdint>
#include <span>

#include "base/byte_sink.h"

namespace sfx {

inline constexpr uint8_t kDeltaLzmaAfterOld = 1;
inline constexpr uint8_t kDeltaCopyAdd = 2;
inline constexpr uint8_t kDeltaLzmaStoredStretches = 3;
inline constexpr uint8_t kDeltaLzmaInflated = 5;  // 4 is a solid block's (codec/block_data.h)

// Rebuilds the new file from Old and Delta, handing each piece to Sink as it is produced, so
// that the new file is never held whole. Sink gets exactly NewSize bytes in all when the delta
// is sound. A delta that is cut short, too long, of an unknown method, that would read outside
// Old or produce another size raises the ItemRefusal "The update data is damaged"; Sink may
// have been given some pieces by then.
void ApplyDelta(std::span<const uint8_t> old, std::span<const uint8_t> delta, uint64_t new_size,
                ByteSink sink);

}  // namespace sfx
