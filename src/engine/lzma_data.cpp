#include "engine/lzma_data.h"

#include <cstdlib>

#include "base/error.h"
#include "engine/item_data.h"

// The SDK's Types.h includes <windows.h> on Windows for declarations the decoder's interface
// never uses; this file stays portable without them.
#pragma push_macro("_WIN32")
#undef _WIN32
#include <LzmaDec.h>
#pragma pop_macro("_WIN32")

namespace sfx {
namespace {

void* Allocate(void*, size_t size) { return size == 0 ? nullptr : std::malloc(size); }
void Release(void*, void* address) { std::free(address); }

}  // namespace

DecodedBytes DecodeLzmaData(std::span<const uint8_t> stored, std::size_t decoded_size) {
  if (stored.size() < kLzmaHeaderSize || decoded_size > kLargestItemData) ThrowDamagedData();
  // Sized before the decoder runs: it writes into this buffer and never beyond its end, and
  // with the whole output as its window it needs no dictionary of the size the header names.
  DecodedBytes decoded;
  // One byte at least, so that even an empty result has a buffer to point at.
  OutOfMemoryAsError([&] { decoded.Bytes = std::make_unique_for_overwrite<uint8_t[]>(decoded_size + 1); });
  decoded.Size = decoded_size;
  const std::span<const uint8_t> stream = stored.subspan(kLzmaHeaderSize);
  SizeT written = decoded_size;
  SizeT consumed = stream.size();
  ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
  ISzAlloc allocator{Allocate, Release};
  const SRes result = LzmaDecode(decoded.Bytes.get(), &written, stream.data(), &consumed,
                                 stored.data(), kLzmaHeaderSize, LZMA_FINISH_END, &status, &allocator);
  if (result == SZ_ERROR_MEM) ThrowOutOfMemory();
  const bool finished = status == LZMA_STATUS_FINISHED_WITH_MARK || status == LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK;
  if (result != SZ_OK || !finished || written != decoded_size || consumed != stream.size()) ThrowDamagedData();
  return decoded;
}

}  // namespace sfx
