#pragma once
// The 64-bit FNV-1a hash: not a checksum against tampering, only a short name derived from
// a whole byte string (the installer names its single-instance lock after its package).
#include <cstdint>
#include <span>

namespace sfx {

uint64_t Fnv1a64(std::span<const uint8_t> bytes);

}  // namespace sfx
