// Solid blocks from anywhere, decoded after old versions of zeros (as the installer decodes one
// whose members' old files are all missing): the table is read or the block refused with its one
// message, and the decoder fills the window the table asks for, or refuses the stream, without
// reading or writing out of bounds. Blocks whose window passes a megabyte are only read, so
// that a run stays fast.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "codec/block_data.h"
#include "codec/item_refusal.h"

namespace {

constexpr uint64_t kLargestDecoded = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // A copy of its own, so that the sanitizer sees any read past its end.
  const std::vector<uint8_t> bytes(data, data + size);
  try {
    const sfx::BlockData block = sfx::ReadBlockData(bytes);
    if (block.Members.empty() || block.NewSize == 0 || block.OldSize + block.NewSize > sfx::kLargestBlockWindow) {
      std::abort();
    }
    const std::size_t last = block.Members.size() - 1;
    if (sfx::NewOffsetOf(block, last) + block.Members[last].NewSize != block.OldSize + block.NewSize) std::abort();
    if (block.OldSize + block.NewSize > kLargestDecoded) return 0;
    std::vector<uint8_t> window(block.OldSize + block.NewSize);
    sfx::DecodeBlock(block, window);
  } catch (const sfx::ItemRefusal& refusal) {
    if (refusal.English() != "The update data is damaged") std::abort();
  }
  return 0;
}
