#pragma once
// LZMA-compressed bytes read as a stream: the caller pulls the next N bytes whenever it needs
// them, so that several streams can be decoded side by side, each through a window of its own.
// The stored form is lzma_data.h's (five property bytes, then the stream, with or without an
// end mark); the decoded size is known beforehand.
#include <cstdint>
#include <memory>
#include <span>

#include "codec/lzma_decoder_state.h"

namespace sfx {

class LzmaStreamReader {
 public:
  // A stream of DecodedSize bytes; an empty one is stored as nothing. The window
  // is the smaller of the header's dictionary size and DecodedSize; one beyond LargestWindow,
  // like a header the decoder cannot use or one whose literal context and position bits add up
  // to more than 4, raises "The update data is damaged" before anything is allocated beyond
  // the probability tables (28 KB at most).
  LzmaStreamReader(std::span<const uint8_t> stored, uint64_t decoded_size, uint32_t largest_window);
  LzmaStreamReader(const LzmaStreamReader&) = delete;
  LzmaStreamReader& operator=(const LzmaStreamReader&) = delete;

  // Fills Out with the next bytes of the stream; a stream that cannot give them all (cut short,
  // not LZMA, or read past DecodedSize) raises "The update data is damaged".
  void Read(std::span<uint8_t> out);
  // Bytes not yet read.
  uint64_t Remaining() const { return decoded_size_ - handed_out_; }
  // Raises "The update data is damaged" unless every byte has been read.
  void CheckAllRead() const;

 private:
  // Decodes the next piece into the window.
  void DecodeMore();

  std::span<const uint8_t> input_;
  uint64_t decoded_size_ = 0;
  uint64_t decoded_ = 0;
  uint64_t handed_out_ = 0;
  // Absent for an empty stream.
  std::unique_ptr<LzmaDecoderState> decoder_;
  std::unique_ptr<uint8_t[]> window_;
  std::size_t window_size_ = 0;
  // Decoded bytes not yet handed out lie in the window from here to the decoder's position.
  std::size_t read_position_ = 0;
};

}  // namespace sfx
