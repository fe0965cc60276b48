// Deltas from anywhere, applied to an old file from anywhere: the rebuilt file has exactly
// the declared size, or the delta is refused with its one message; nothing is read outside
// the old file or the delta, nor written beyond the declared size. The first four bytes give
// the declared size (bounded, so that a run stays fast), the next two the old file's length;
// then come the old file and the delta.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "codec/delta_data.h"
#include "codec/item_refusal.h"

namespace {

constexpr uint32_t kLargestDeclared = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  uint32_t declared = 0;
  uint16_t old_size = 0;
  std::memcpy(&declared, data, 4);
  std::memcpy(&old_size, data + 4, 2);
  declared %= kLargestDeclared + 1;
  const std::span<const uint8_t> rest(data + 6, size - 6);
  if (old_size > rest.size()) return 0;
  // Copies of their own, so that the sanitizer sees any read past either end.
  const std::vector<uint8_t> old(rest.begin(), rest.begin() + old_size);
  const std::vector<uint8_t> delta(rest.begin() + old_size, rest.end());
  uint64_t produced = 0;
  try {
    sfx::ApplyDelta(old, delta, declared, [&](std::span<const uint8_t> piece) {
      if (piece.empty() || produced + piece.size() > declared) std::abort();
      produced += piece.size();
    });
  } catch (const sfx::ItemRefusal& refusal) {
    if (refusal.English() != "The update data is damaged") std::abort();
    return 0;
  }
  if (produced != declared) std::abort();
  return 0;
}
