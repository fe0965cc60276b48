#pragma once
// Compresses item data into the form the installer decodes (engine/lzma_data.h): the five
// property bytes, then the LZMA stream without an end mark.
#include <cstdint>
#include <span>
#include <vector>

namespace sfx {

// Data compressed at the strongest setting, with a dictionary no larger than Data needs (and
// at most 32 MB, which keeps the encoder within a few hundred megabytes).
std::vector<uint8_t> EncodeLzmaData(std::span<const uint8_t> data);

}  // namespace sfx
