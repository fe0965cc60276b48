/*
 * Grows the buffer once to its new size, then copies the bytes in with one memcpy.
 */
#include "base/append_bytes.h"

#include <cstring>

namespace sfx {

void AppendBytes(std::vector<uint8_t>& to, std::span<const uint8_t> bytes) {
  // An empty span may hold a null pointer, which memcpy must not be given.
  if (bytes.empty()) return;
  const std::size_t at = to.size();
  to.resize(at + bytes.size());
  std::memcpy(to.data() + at, bytes.data(), bytes.size());
}

}  // namespace sfx
