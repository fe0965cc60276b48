#pragma once
// Bytes added to the end of a growing buffer, by one function for every kind of source: each
// iterator type of the standard insert would be a copy of its code in the installer.
#include <cstdint>
#include <span>
#include <vector>

namespace sfx {

void AppendBytes(std::vector<uint8_t>& to, std::span<const uint8_t> bytes);

}  // namespace sfx
