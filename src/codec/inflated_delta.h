#pragma once
// An LZMA delta between inflated forms: method 1's delta (codec/delta_data.h) of the new file's
// inflated form (codec/inflated_form.h) after the old file's, for files that hold deflate
// streams (gzip files, zip and Java archives), whose compressed bytes change throughout when a
// little of their content does.
//
// The delta's body (after its method byte):
//
//   offset  size  field
//   0       ...   the size of the old file's inflated form, then of the new file's, each a
//                 seven-bit number (codec/seven_bit_numbers.h); together at most
//                 kLargestLzmaWindow
//   ...   ...   to the body's end: LZMA data (codec/lzma_data.h) of the new file's form,
//                 encoded with the old file's form as a preset dictionary
//
// Applying it holds both forms and the LZMA window over them, about twice the two forms.
#include <cstdint>
#include <span>

#include "base/byte_sink.h"

namespace sfx {

// Rebuilds the new file from Old and Body (the method's bytes, after the delta's method byte),
// handing it to Sink piece by piece; Sink gets exactly NewSize bytes in all when the delta is
// sound. A delta that does not hold together, or an old file whose form is not the size the
// delta says, raises the ItemRefusal "The update data is damaged"; Sink may have been given
// some pieces by then.
void ApplyInflatedDelta(std::span<const uint8_t> old, std::span<const uint8_t> body, uint64_t new_size, ByteSink sink);

}  // namespace sfx
