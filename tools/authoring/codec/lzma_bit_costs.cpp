#include "authoring/codec/lzma_bit_costs.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "codec/damaged_data.h"
#include "codec/lzma_data.h"
#include "codec/lzma_decoder_state.h"

namespace sfx {

std::vector<float> LzmaBitCosts(std::span<const uint8_t> stored, std::size_t decoded_size,
                                std::span<const uint8_t> preset) {
  if (stored.size() < kLzmaHeaderSize) ThrowDamagedData();
  LzmaDecoderState tables(stored.first(kLzmaHeaderSize));
  CLzmaDec& state = tables.State();
  // The whole of the preset and the data: sfxpack's deltas keep both within kLargestLzmaWindow.
  const std::size_t window = std::max<std::size_t>(preset.size() + decoded_size, 1);
  if (window > kLargestLzmaWindow) ThrowDamagedData();
  const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(window);
  tables.Start(buffer.get(), window, preset);

  // The range coder has taken in eight bits with each byte read and holds back the log of its
  // range: what it has spent is the difference.
  std::span<const uint8_t> input = stored.subspan(kLzmaHeaderSize);
  std::size_t read = 0;
  const auto spent = [&] { return 8.0 * static_cast<double>(read) - std::log2(static_cast<double>(state.range)); };
  std::vector<float> costs(decoded_size);
  // The coder's first byte is always zero and the next four fill its range.
  double before = 8;
  for (std::size_t i = 0; i < decoded_size; ++i) {
    SizeT consumed = input.size();
    ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
    // One byte at a time: the rest of a match waits in the decoder for the next bytes.
    const SRes result = LzmaDec_DecodeToDic(&state, state.dicPos + 1, input.data(), &consumed, LZMA_FINISH_ANY, &status);
    if (result != SZ_OK || state.dicPos != preset.size() + i + 1) ThrowDamagedData();
    input = input.subspan(consumed);
    read += consumed;
    const double now = spent();
    costs[i] = static_cast<float>(now - before);
    before = now;
  }
  return costs;
}

}  // namespace sfx
