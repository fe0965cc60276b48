#include "codec/lzma_data.h"

#include <algorithm>

#include "base/byte_sink.h"
#include "base/error.h"
#include "codec/damaged_data.h"
#include "codec/lzma_decoder_state.h"

namespace sfx {

DecodedBytes DecodeLzmaData(std::span<const uint8_t> stored, std::size_t decoded_size) {
  if (stored.size() < kLzmaHeaderSize || decoded_size > kLargestItemData) ThrowDamagedData();
  // Sized before the decoder runs: it writes into this buffer and never beyond its end, and
  // with the whole output as its window it needs no dictionary of the size the header names.
  DecodedBytes decoded;
  // One byte at least, so that even an empty result has a buffer to point at.
  OutOfMemoryAsError([&] { decoded.Bytes = std::make_unique_for_overwrite<uint8_t[]>(decoded_size + 1); });
  decoded.Size = decoded_size;
  const std::span<const uint8_t> stream = stored.subspan(kLzmaHeaderSize);
  SizeT written = decoded_size;
  SizeT consumed = stream.size();
  ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
  const SRes result = LzmaDecode(decoded.Bytes.get(), &written, stream.data(), &consumed,
                                 stored.data(), kLzmaHeaderSize, LZMA_FINISH_END, &status, LzmaAllocator());
  if (result == SZ_ERROR_MEM) ThrowOutOfMemory();
  const bool finished = status == LZMA_STATUS_FINISHED_WITH_MARK || status == LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK;
  if (result != SZ_OK || !finished || written != decoded_size || consumed != stream.size()) ThrowDamagedData();
  return decoded;
}

void DecodeLzmaDataTo(std::span<const uint8_t> stored, std::size_t decoded_size,
                      ByteSink sink, std::span<const uint8_t> preset) {
  if (stored.size() < kLzmaHeaderSize || decoded_size > kLargestItemData || preset.size() > kLargestLzmaWindow) {
    ThrowDamagedData();
  }
  LzmaDecoderState tables(stored.first(kLzmaHeaderSize));
  CLzmaDec& state = tables.State();
  // Every distance in the stream is below both the dictionary size and what has been
  // decoded so far (the preset counting as decoded), so a window of the smaller of the two
  // serves.
  const std::size_t window =
      std::min<std::size_t>(state.prop.dicSize, std::max<std::size_t>(preset.size() + decoded_size, 1));
  // The preset lies wholly in the window, as the encoder had it.
  if (window > kLargestLzmaWindow || preset.size() > window) ThrowDamagedData();
  std::unique_ptr<uint8_t[]> buffer;
  OutOfMemoryAsError([&] { buffer = std::make_unique_for_overwrite<uint8_t[]>(window); });
  tables.Start(buffer.get(), window, preset);

  std::span<const uint8_t> input = stored.subspan(kLzmaHeaderSize);
  // Once even for no bytes: an empty stream must still end where the data does.
  std::size_t remaining = decoded_size;
  do {
    const std::span<const uint8_t> piece = tables.DecodePiece(input, remaining);
    if (!piece.empty()) sink(piece);
    remaining -= piece.size();
  } while (remaining != 0);
}

}  // namespace sfx
