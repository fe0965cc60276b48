#pragma once
// Numbers in the tables of item data: 7 bits a byte from the lowest, the top bit set in all
// but the last byte, at most ten bytes for 64 bits.
#include <cstdint>
#include <span>
#include <vector>

namespace sfx {

// Appends Value to Out.
void PutNumber(std::vector<uint8_t>& out, uint64_t value);

// The number at the start of Bytes, which then starts after it. One that runs past Bytes or
// past 64 bits raises the ItemRefusal "The update data is damaged".
uint64_t ReadNumber(std::span<const uint8_t>& bytes);

}  // namespace sfx
