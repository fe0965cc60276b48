// Binary deltas from anywhere. Bytes 0-3 give the declared new size (bounded, so that a run stays
// fast), bytes 4-5 the old file's length; the old file follows, then the delta's body. The
// decoder must hand out exactly the declared number of bytes in non-empty pieces of at most
// 64 KB, or refuse the delta with its one message; it may never read or write out of bounds.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "codec/copy_add_delta.h"
#include "codec/item_refusal.h"

namespace {

constexpr uint32_t kLargestDeclared = 1 << 20;

uint32_t Little(std::span<const uint8_t> bytes) {
  uint32_t value = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) value = value << 8 | bytes[i];
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::span<const uint8_t> input(data, size);
  if (input.size() < 6) return 0;
  const uint32_t declared = Little(input.first(4)) % (kLargestDeclared + 1);
  const std::size_t old_length = Little(input.subspan(4, 2));
  input = input.subspan(6);
  if (old_length > input.size()) return 0;
  const std::span<const uint8_t> old = input.first(old_length);
  const std::span<const uint8_t> body = input.subspan(old_length);
  uint64_t handed_out = 0;
  try {
    sfx::ApplyCopyAddDelta(old, body, declared, [&](std::span<const uint8_t> piece) {
      if (piece.empty() || piece.size() > (64 << 10) || piece.size() > declared - handed_out) std::abort();
      handed_out += piece.size();
    });
  } catch (const sfx::ItemRefusal& refusal) {
    if (refusal.English() != "The update data is damaged") std::abort();
    return 0;
  }
  if (handed_out != declared) std::abort();
  return 0;
}
