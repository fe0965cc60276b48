/*
 * Rebuilds the new file in three steps: make the old file's inflated form again, decode the new
 * form with LZMA using the old form as preset dictionary, then deflate the new form's streams
 * again into the sink.
 */
#include "codec/inflated_delta.h"

#include <optional>
#include <vector>

#include "base/append_bytes.h"
#include "codec/damaged_data.h"
#include "codec/inflated_form.h"
#include "codec/lzma_data.h"
#include "codec/seven_bit_numbers.h"

namespace sfx {

void ApplyInflatedDelta(std::span<const uint8_t> old, std::span<const uint8_t> body, uint64_t new_size, ByteSink sink) {
  const uint64_t old_form_size = ReadNumber(body);
  const uint64_t new_form_size = ReadNumber(body);
  // The second test subtracts rather than adds, so the sum cannot wrap. With a 64 MB window, forms
  // of 40 MB and 30 MB fail because 30 exceeds 24.
  if (old_form_size > kLargestLzmaWindow || new_form_size > kLargestLzmaWindow - old_form_size) ThrowDamagedData();
  // The old form with all the room the new one leaves: no less than sfxpack gave it, so the
  // same form (codec/inflated_form.h).
  const std::optional<InflatedForm> old_form =
      InflateStreams(old, static_cast<std::size_t>(kLargestLzmaWindow - new_form_size));
  if (!old_form || old_form->Bytes.size() != old_form_size) ThrowDamagedData();

  std::vector<uint8_t> new_form;
  new_form.reserve(static_cast<std::size_t>(new_form_size));
  DecodeLzmaDataTo(body, static_cast<std::size_t>(new_form_size),
                   [&](std::span<const uint8_t> piece) { AppendBytes(new_form, piece); },
                   old_form->Bytes);
  uint64_t written = 0;
  DeflateStreamsAgain(
      new_form,
      [&](std::span<const uint8_t> piece) {
        written += piece.size();
        sink(piece);
      },
      new_size);
  // DeflateStreamsAgain stops at NewSize but may hand over fewer bytes; this count catches a short
  // file.
  if (written != new_size) ThrowDamagedData();
}

}  // namespace sfx
