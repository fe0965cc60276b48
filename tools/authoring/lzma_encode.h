#pragma once
// Compresses item data into the form the installer decodes (engine/lzma_data.h): the five
// property bytes, then the LZMA stream without an end mark.
#include <cstdint>
#include <span>
#include <vector>

namespace sfx {

inline constexpr uint32_t kLzmaDictionary = 32u << 20;

// Data compressed at the strongest setting, with a dictionary no larger than Data needs and at
// most LargestDictionary (32 MB keeps the encoder within a few hundred megabytes, and the
// installer's window as small).
std::vector<uint8_t> EncodeLzmaData(std::span<const uint8_t> data, uint32_t largest_dictionary = kLzmaDictionary);

}  // namespace sfx
