/*
 * Copies the engine's fixed-size digest into a vector.
 */
#include "authoring/platform/content_hash.h"
#include "engine/content_hash_win32.h"

namespace sfx {

std::vector<uint8_t> Sha256(std::span<const uint8_t> bytes) {
  const Sha256Digest digest = Sha256OfBytes(bytes);
  return {digest.begin(), digest.end()};
}

}  // namespace sfx
