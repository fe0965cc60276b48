#pragma once
// Item data stored LZMA-compressed, as sfxpack writes it:
//
//   offset  size  field
//   0       1     properties: lc + 9 * (lp + 5 * pb), lc <= 8, lp <= 4, pb <= 4
//   1       4     dictionary size, little-endian
//   5       ...   the LZMA stream, up to the data's end; with or without an end mark
//
// The decoded size is not part of the data: the item carries it ("DecodedSize"), and the
// stream must yield exactly that many bytes and end exactly at the data's end.
#include <cstdint>
#include <memory>
#include <span>

#include "base/byte_sink.h"

namespace sfx {

inline constexpr std::size_t kLzmaHeaderSize = 5;

// Bytes decoded into a buffer that was never filled beforehand: a declared size that the data
// does not back costs address space, not memory.
struct DecodedBytes {
  std::unique_ptr<uint8_t[]> Bytes;
  std::size_t Size = 0;
  std::span<const uint8_t> View() const { return {Bytes.get(), Size}; }
};

// The decoded bytes. Data that is cut short, too long, not LZMA or not of DecodedSize raises
// the ItemRefusal "The update data is damaged"; memory that cannot be had raises "Out of
// memory". Only the decoded size (which the caller bounds) and the decoder's state, a few
// megabytes at most whatever the header says, are allocated, and that before any decoding.
DecodedBytes DecodeLzmaData(std::span<const uint8_t> stored, std::size_t decoded_size);

}  // namespace sfx

namespace sfx {

// The largest window the streaming decoder keeps; sfxpack writes at most 32 MB.
inline constexpr uint32_t kLargestLzmaWindow = 64u << 20;

// Decodes Stored piece by piece and hands each piece to Sink as it is decoded, so that the
// whole result is never held at once: the decoder keeps a window of the header's dictionary
// size or of DecodedSize, whichever is smaller. Data that DecodeLzmaData refuses is refused
// here too, and so is a window beyond kLargestLzmaWindow; Sink may have been given some
// pieces by then. In all, Sink gets exactly DecodedSize bytes when the data is sound.
//
// Preset, when given, is a dictionary that the stream was encoded after: the encoder saw
// Preset and then the data, and coded only the data, whose matches may reach back into Preset
// (sfxpack's delta of a file against its old version). It must fit in the window.
void DecodeLzmaDataTo(std::span<const uint8_t> stored, std::size_t decoded_size,
                      ByteSink sink,
                      std::span<const uint8_t> preset = {});

}  // namespace sfx
