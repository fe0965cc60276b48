// Compressed item data from anywhere: both decoders, the one into a whole buffer and the one
// that streams through a window, must give exactly the declared number of bytes, the same
// bytes, or both refuse the data with its one message; neither may read or write out of
// bounds. The first four bytes give the declared decoded size (bounded, so that a run stays
// fast); the rest is the stored data.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "base/error.h"
#include "codec/item_refusal.h"
#include "codec/lzma_data.h"

namespace {

constexpr uint32_t kLargestDeclared = 1 << 20;

template <typename Decode>
std::optional<std::vector<uint8_t>> Outcome(Decode&& decode) {
  try {
    return decode();
  } catch (const sfx::ItemRefusal& refusal) {
    if (refusal.English() != "The update data is damaged") std::abort();
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  uint32_t declared = 0;
  std::memcpy(&declared, data, 4);
  declared %= kLargestDeclared + 1;
  const std::span<const uint8_t> stored(data + 4, size - 4);
  const auto whole = Outcome([&] {
    const sfx::DecodedBytes decoded = sfx::DecodeLzmaData(stored, declared);
    return std::vector<uint8_t>(decoded.View().begin(), decoded.View().end());
  });
  const auto streamed = Outcome([&] {
    std::vector<uint8_t> joined;
    sfx::DecodeLzmaDataTo(stored, declared, [&](std::span<const uint8_t> piece) {
      if (piece.empty() || joined.size() + piece.size() > declared) std::abort();
      joined.insert(joined.end(), piece.begin(), piece.end());
    });
    return joined;
  });
  if (whole != streamed) std::abort();
  if (whole && whole->size() != declared) std::abort();
  return 0;
}
