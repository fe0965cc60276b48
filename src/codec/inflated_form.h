#pragma once
// A file's inflated form: the file with each deflate stream that a gzip member or a zip entry
// holds taken apart (codec/deflate_stream.h), so that a delta sees the content that changed
// rather than the compressed bytes, which change from the first change on. The file comes
// back from its form exactly.
//
// The form is a run of pieces, each a tag byte and then:
//
//   tag 0, bytes as they are:  their count (a seven-bit number, codec/seven_bit_numbers.h),
//                              then the bytes
//   tag 1, a deflate stream:   its content's size and its coding's size (seven-bit numbers),
//                              then the content, then the coding
//
// A stream is taken apart where a gzip member's header (1F 8B 08 and its fields) or a zip
// entry's local header (PK 3 4, method 8) says one starts, and only when it is whole and
// comes back bit for bit when put together again; otherwise its bytes stay as they are. The
// same file always gives the same form: the installer makes the old file's form again to
// rebuild the new file from a delta between the two.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/byte_sink.h"

namespace sfx {

struct InflatedForm {
  std::vector<uint8_t> Bytes;
  std::size_t Streams = 0;  // the deflate streams taken apart
};

// The inflated form of File; none when it would be larger than Largest bytes, or when a stream
// that proves not to be whole inflates to more than that on the way. So a larger Largest never
// gives another form than a smaller one, only perhaps a form where the smaller gives none.
std::optional<InflatedForm> InflateStreams(std::span<const uint8_t> file, std::size_t largest);

// Hands the file that Form describes to Sink, piece by piece: at most Largest bytes. A form that
// does not hold together, or describes a larger file, raises the ItemRefusal "The update data
// is damaged"; Sink may have been given some pieces by then.
void DeflateStreamsAgain(std::span<const uint8_t> form, ByteSink sink, uint64_t largest = UINT64_MAX);

}  // namespace sfx
