#pragma once
// The 64-bit FNV-1a hash: not a checksum against tampering, only a short name derived from
// a whole byte string (the installer names its single-instance lock after its package).
#include <cstdint>
#include <span>

namespace sfx {

inline constexpr uint64_t kFnv1a64Start = 14695981039346656037ull;

// The hash of Bytes; given the hash of what came before as Hash, the hash of both together.
uint64_t Fnv1a64(std::span<const uint8_t> bytes, uint64_t hash = kFnv1a64Start);

}  // namespace sfx
