#pragma once
// The named colours of the interface, as Windows colour values: red + 256 * green + 65536 * blue.
#include <cstdint>

namespace sfx {

inline constexpr uint32_t White = 16777215;  // 255, 255, 255
inline constexpr uint32_t Black = 0;
inline constexpr uint32_t Blue = 16711680;   // 0, 0, 255
inline constexpr uint32_t Red = 255;         // 255, 0, 0
inline constexpr uint32_t Lilac = 12552867;  // 163, 138, 191

}  // namespace sfx
