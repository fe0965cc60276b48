#pragma once
// A copy-add delta: the new file rebuilt from the old one by steps that each copy a run of the
// old file with small byte changes added to it, then add bytes the old file does not have.
// Made by sfxpack (authoring/codec/copy_add_delta_encoder.h) from a suffix sort of the old file.
//
// The delta's body (after its method byte), all numbers little-endian:
//
//   offset  size  field
//   0       8     control stream: stored size
//   8       8     control stream: decoded size, 24 bytes a step, at most one step per new byte
//   16      8     difference stream: stored size
//   24      8     difference stream: decoded size (in its zero-run form, below)
//   32      8     added stream: stored size
//   40      8     added stream: decoded size, the bytes all steps add; the rest of the new
//                 file is copied
//   48      ...   the three streams back to back in this order, ending at the body's end; each
//                 is LZMA data as codec/lzma_data.h lays it out (five property bytes, then the
//                 stream) whose window, the smaller of its dictionary size and its decoded
//                 size, is at most kLargestDeltaWindow, and whose literal context and
//                 position bits add up to 4 at most; an empty stream is stored as nothing
//
// The difference stream holds one byte for each byte copied, with every run of zeros (most of
// them: a copied byte mostly equals the old one) written as a zero byte followed by the run's
// length less one, 7 bits a byte from the lowest, the top bit set in all but the last byte (at
// most nine bytes). Runs may not reach past the bytes the steps copy. LZMA compresses this form
// a few percent worse than the plain bytes, but sfxpack makes it ten times faster.
//
// A step (in the control stream):
//
//   0       8     the old position's move, signed (two's complement); the old position starts
//                 at 0 and stays within the old file (its end included)
//   8       8     copy length: the next bytes of the new file are the old file's bytes from the
//                 old position, each plus (modulo 256) the next byte of the difference stream;
//                 the old position moves past them
//   16      8     add length: the next bytes of the new file are the next bytes of the added
//                 stream
//
// A step makes one byte at least: its copy length and its add length are not both 0.
#include <cstdint>
#include <span>

#include "base/byte_sink.h"

namespace sfx {

// The three streams are decoded side by side, each through a window of at most this size.
inline constexpr uint32_t kLargestDeltaWindow = 16u << 20;

// Rebuilds the new file from Old and Body (the method's bytes, after the delta's method byte
// which the caller has read), handing each piece to Sink as it is produced; Sink gets exactly
// new_size bytes in all when the delta is sound.
//
// A delta that is cut short, has bytes after its streams, has a step that makes nothing,
// copies from outside Old, makes more or fewer than NewSize bytes or holds damaged LZMA data
// raises the ItemRefusal "The update data is damaged"; Sink may have been given some pieces by
// then. The new file is never held whole: pieces are at most 64 KB, and the decoder keeps the
// three streams' windows and their tables besides (about 48 MB at most whatever the delta
// claims, a few hundred KB for a small one).
void ApplyCopyAddDelta(std::span<const uint8_t> old, std::span<const uint8_t> body, uint64_t new_size,
                       ByteSink sink);

}  // namespace sfx
