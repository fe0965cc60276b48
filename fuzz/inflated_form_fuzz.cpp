// Files from anywhere taken apart into their inflated form and put together again: the file
// comes back byte for byte, within the room given; and forms from anywhere are put together
// or refused with their one message. The first byte chooses: even, a file; odd, a form.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "base/append_bytes.h"
#include "codec/inflated_form.h"
#include "codec/item_refusal.h"

namespace {

constexpr std::size_t kRoom = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // A copy of its own, so that the sanitizer sees any read past its end.
  const std::vector<uint8_t> bytes(data + 1, data + size);
  std::vector<uint8_t> again;
  const auto collect = [&](std::span<const uint8_t> piece) { sfx::AppendBytes(again, piece); };
  if (data[0] % 2 == 0) {
    const std::optional<sfx::InflatedForm> form = sfx::InflateStreams(bytes, kRoom);
    if (!form) return 0;
    if (form->Bytes.size() > kRoom) std::abort();
    sfx::DeflateStreamsAgain(form->Bytes, collect);
    if (again != bytes) std::abort();
    return 0;
  }
  try {
    sfx::DeflateStreamsAgain(bytes, collect);
  } catch (const sfx::ItemRefusal& refusal) {
    if (refusal.English() != "The update data is damaged") std::abort();
  }
  return 0;
}
