/*
 * Wraps the LZMA SDK's incremental decoder state. The constructor allocates its probability tables
 * from the header. Start points the decoder at a window owned by the caller and may preload a
 * preset dictionary. The destructor frees the tables. A single malloc-based allocator serves this
 * state and callers of LzmaAllocator.
 */
#include "engine/lzma_decoder_state.h"

#include <algorithm>
#include <cstdlib>

#include "base/error.h"
#include "engine/item_data.h"

namespace sfx {
namespace {

// A request for zero bytes gives null rather than the result of malloc(0).
void* Allocate(void*, size_t size) { return size == 0 ? nullptr : std::malloc(size); }
void Release(void*, void* address) { std::free(address); }

ISzAlloc allocator{Allocate, Release};

}  // namespace

ISzAlloc* LzmaAllocator() { return &allocator; }

LzmaDecoderState::LzmaDecoderState(std::span<const uint8_t> header) {
  LzmaDec_Construct(&state_);
  // Out of memory is reported as such; any other rejection of the header counts as damaged data.
  const SRes result = LzmaDec_AllocateProbs(&state_, header.data(), static_cast<unsigned>(header.size()), &allocator);
  if (result == SZ_ERROR_MEM) ThrowOutOfMemory();
  if (result != SZ_OK) ThrowDamagedData();
}

void LzmaDecoderState::Start(uint8_t* window, std::size_t size, std::span<const uint8_t> preset) {
  state_.dic = window;
  state_.dicBufSize = size;
  LzmaDec_Init(&state_);
  if (preset.empty()) return;
  // Preset must fit in Window's Size bytes; nothing here checks it.
  std::copy(preset.begin(), preset.end(), window);
  // The preset counts as output already decoded, so matches can reach back into it.
  state_.dicPos = preset.size();
  state_.processedPos = static_cast<UInt32>(preset.size());
  // checkDicSize is set only once the preset fills the dictionary: with dicSize 4096, a 5000-byte
  // preset sets it and a 100-byte one leaves it at zero.
  if (preset.size() >= state_.prop.dicSize) state_.checkDicSize = state_.prop.dicSize;
}

LzmaDecoderState::~LzmaDecoderState() { LzmaDec_FreeProbs(&state_, &allocator); }

}  // namespace sfx
