#include "base/fnv1a.h"

namespace sfx {

// Each byte is XORed in, then multiplied by the prime, wrapping modulo 2^64.
uint64_t Fnv1a64(std::span<const uint8_t> bytes, uint64_t hash) {
  constexpr uint64_t kPrime = 1099511628211ull;
  for (uint8_t byte : bytes) {
    hash ^= byte;
    hash *= kPrime;
  }
  return hash;
}

}  // namespace sfx
