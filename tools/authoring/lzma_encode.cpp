#include "authoring/lzma_encode.h"

#include <cstdlib>

#include "base/error.h"
#include "engine/lzma_data.h"

// The SDK's Types.h includes <windows.h> on Windows for declarations the encoder's interface
// never uses.
#pragma push_macro("_WIN32")
#undef _WIN32
#include <LzmaEnc.h>
#pragma pop_macro("_WIN32")

namespace sfx {
namespace {

void* Allocate(void*, size_t size) { return size == 0 ? nullptr : std::malloc(size); }
void Release(void*, void* address) { std::free(address); }

}  // namespace

std::vector<uint8_t> EncodeLzmaData(std::span<const uint8_t> data, uint32_t largest_dictionary) {
  CLzmaEncProps props;
  LzmaEncProps_Init(&props);
  props.level = 9;
  props.dictSize = largest_dictionary;
  props.reduceSize = data.size() > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<UInt32>(data.size());
  props.numThreads = 1;

  // Data that does not compress grows by a little bookkeeping, well within an eighth.
  std::vector<uint8_t> out(kLzmaHeaderSize + data.size() + data.size() / 8 + 1024);
  SizeT written = out.size() - kLzmaHeaderSize;
  SizeT props_size = kLzmaHeaderSize;
  ISzAlloc allocator{Allocate, Release};
  static const uint8_t kNothing = 0;
  const SRes result = LzmaEncode(out.data() + kLzmaHeaderSize, &written, data.empty() ? &kNothing : data.data(),
                                 data.size(), &props, out.data(), &props_size, 0, nullptr, &allocator, &allocator);
  if (result == SZ_ERROR_MEM) ThrowOutOfMemory();
  if (result != SZ_OK || props_size != kLzmaHeaderSize) {
    throw Error("LZMA compression failed (code " + std::to_string(result) + ")");
  }
  out.resize(kLzmaHeaderSize + written);
  return out;
}

}  // namespace sfx
