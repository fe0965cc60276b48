#pragma once
// The LZMA SDK decoder's state as every decoder of item data holds it: its probability tables
// allocated from the five property bytes and released on every path. The window is the
// holder's own (lzma_data.h, lzma_stream_reader.h), sized by what it decodes.

#include <cstddef>
#include <cstdint>
#include <span>

// The SDK's Types.h includes <windows.h> on Windows for declarations the decoder's interface
// never uses; the portable core stays free of it. (The C library's own headers, included above,
// need _WIN32 and must come first.)
#pragma push_macro("_WIN32")
#undef _WIN32
#include <LzmaDec.h>
#pragma pop_macro("_WIN32")

namespace sfx {

class LzmaDecoderState {
 public:
  // Header: the five property bytes. Properties the decoder cannot use raise "The update data
  // is damaged"; tables that cannot be had raise "Out of memory".
  explicit LzmaDecoderState(std::span<const uint8_t> header);
  ~LzmaDecoderState();
  LzmaDecoderState(const LzmaDecoderState&) = delete;
  LzmaDecoderState& operator=(const LzmaDecoderState&) = delete;

  CLzmaDec& State() { return state_; }

  // Starts decoding into Window (of Size bytes), which the caller keeps: the stream goes on
  // from Preset's end, which it copies in first (none: from the start), so that positions,
  // literal contexts and distances count the preset's bytes as already decoded. The preset
  // must fit in the window; it may already lie at the window's start.
  void Start(uint8_t* window, std::size_t size, std::span<const uint8_t> preset = {});

  // Decodes the next piece of the stream into the window: after what was decoded before, or
  // from the window's start once that reaches its end; at most Remaining bytes, the last
  // Remaining of the stream, which must end exactly with them and with Input. Input moves past
  // what the decoder took. The piece, in the window (empty when the decoder only took input);
  // a stream that is damaged, cut short or that ends early raises "The update data is
  // damaged".
  std::span<const uint8_t> DecodePiece(std::span<const uint8_t>& input, uint64_t remaining);

 private:
  CLzmaDec state_;
};

// The SDK's allocator: malloc and free.
ISzAlloc* LzmaAllocator();

}  // namespace sfx
