#pragma once
// What an LZMA stream spends on each byte it yields: the bits of a literal fall on its byte,
// those of a match on the match's first byte.
#include <cstdint>
#include <span>
#include <vector>

namespace sfx {

// The bits spent on each of the Decoded_size bytes that Stored (LZMA data as
// codec/lzma_data.h lays it out, encoded after Preset) yields. Fails as DecodeLzmaDataTo
// does on data that does not decode.
std::vector<float> LzmaBitCosts(std::span<const uint8_t> stored, std::size_t decoded_size,
                                std::span<const uint8_t> preset);

}  // namespace sfx
