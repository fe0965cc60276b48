#include "codec/lzma_decoder_state.h"

#include <algorithm>
#include <cstdlib>

#include "base/error.h"
#include "codec/damaged_data.h"

namespace sfx {
namespace {

void* Allocate(void*, size_t size) { return size == 0 ? nullptr : std::malloc(size); }
void Release(void*, void* address) { std::free(address); }

ISzAlloc allocator{Allocate, Release};

}  // namespace

ISzAlloc* LzmaAllocator() { return &allocator; }

LzmaDecoderState::LzmaDecoderState(std::span<const uint8_t> header) {
  LzmaDec_Construct(&state_);
  const SRes result = LzmaDec_AllocateProbs(&state_, header.data(), static_cast<unsigned>(header.size()), &allocator);
  if (result == SZ_ERROR_MEM) ThrowOutOfMemory();
  if (result != SZ_OK) ThrowDamagedData();
}

void LzmaDecoderState::Start(uint8_t* window, std::size_t size, std::span<const uint8_t> preset) {
  state_.dic = window;
  state_.dicBufSize = size;
  LzmaDec_Init(&state_);
  if (preset.empty()) return;
  // A preset already in place (a block's old versions, read into the window) stays there.
  if (preset.data() != window) std::copy(preset.begin(), preset.end(), window);
  state_.dicPos = preset.size();
  state_.processedPos = static_cast<UInt32>(preset.size());
  if (preset.size() >= state_.prop.dicSize) state_.checkDicSize = state_.prop.dicSize;
}

std::span<const uint8_t> LzmaDecoderState::DecodePiece(std::span<const uint8_t>& input, uint64_t remaining) {
  if (state_.dicPos == state_.dicBufSize) state_.dicPos = 0;
  const std::size_t start = state_.dicPos;
  const std::size_t piece = static_cast<std::size_t>(std::min<uint64_t>(state_.dicBufSize - start, remaining));
  // Only the piece that ends the data must end the stream.
  const ELzmaFinishMode finish = piece == remaining ? LZMA_FINISH_END : LZMA_FINISH_ANY;
  SizeT consumed = input.size();
  ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
  const SRes result = LzmaDec_DecodeToDic(&state_, start + piece, input.data(), &consumed, finish, &status);
  input = input.subspan(consumed);
  const std::size_t produced = state_.dicPos - start;
  // A decoder that neither decodes nor takes input has run out of data.
  if (result != SZ_OK || produced > piece || (produced == 0 && consumed == 0)) ThrowDamagedData();
  if (produced == remaining) {
    // The stream ends exactly with its last byte and at the data's end.
    const bool finished = status == LZMA_STATUS_FINISHED_WITH_MARK || status == LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK;
    if (!finished || !input.empty()) ThrowDamagedData();
  } else if (status == LZMA_STATUS_FINISHED_WITH_MARK) {
    ThrowDamagedData();
  }
  return {state_.dic + start, produced};
}

LzmaDecoderState::~LzmaDecoderState() { LzmaDec_FreeProbs(&state_, &allocator); }

}  // namespace sfx
