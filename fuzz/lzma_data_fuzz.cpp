// Compressed item data from anywhere: the decoder must give exactly the declared number of
// bytes or refuse the data with its one message, never read or write out of bounds. The
// first four bytes give the declared decoded size (bounded, so that a run stays fast); the
// rest is the stored data.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "base/error.h"
#include "engine/item_refusal.h"
#include "engine/lzma_data.h"

namespace {

constexpr uint32_t kLargestDeclared = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  uint32_t declared = 0;
  std::memcpy(&declared, data, 4);
  declared %= kLargestDeclared + 1;
  try {
    if (sfx::DecodeLzmaData(std::span(data + 4, size - 4), declared).View().size() != declared) std::abort();
  } catch (const sfx::ItemRefusal& refusal) {
    if (refusal.English() != "The update data is damaged") std::abort();
  }
  return 0;
}
